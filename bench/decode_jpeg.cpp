// Decodes a JPEG with decode_with_metadata and with libjpeg-turbo's djpeg (writing to /dev/null),
// several times each, and prints the best times and their ratio.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "imaging/decode.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string seconds_text(double seconds) {
  char buffer[32];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 4);
  return error == std::errc() ? std::string(buffer, end) : "?";
}

std::string ratio_text(double ratio) {
  char buffer[32];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, ratio, std::chars_format::fixed, 3);
  return error == std::errc() ? std::string(buffer, end) : "?";
}

double run_djpeg(const std::string& path) {
  std::vector<std::string> arguments = {"djpeg", "-outfile", "/dev/null", path};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  const auto end = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: bench-decode-jpeg <file.jpg> [runs]\n", stderr);
    return 2;
  }
  const std::string path = argv[1];
  int runs = 7;
  if (argc > 2) std::from_chars(argv[2], argv[2] + std::char_traits<char>::length(argv[2]), runs);
  runs = std::max(runs, 1);

  double ours = 1e30, reference = 1e30;
  std::uint32_t width = 0, height = 0;
  // Alternate the two so that both see the same machine load.
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    auto decoded = morfanto::native::imaging::decode_with_metadata(path);
    const auto end = Clock::now();
    if (!decoded) {
      std::fprintf(stderr, "decode failed: %s\n", decoded.error().full_text().c_str());
      return 1;
    }
    width = decoded->image.width;
    height = decoded->image.height;
    ours = std::min(ours, std::chrono::duration<double>(end - start).count());

    const double djpeg = run_djpeg(path);
    if (djpeg < 0) {
      std::fputs("djpeg failed (package libjpeg-turbo-progs)\n", stderr);
      return 1;
    }
    reference = std::min(reference, djpeg);
  }

  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::printf("image: %s (%s)\n", path.c_str(), size.c_str());
  std::printf("decode_with_metadata: %s s (best of %d)\n", seconds_text(ours).c_str(), runs);
  std::printf("djpeg:                %s s (best of %d, process included)\n",
              seconds_text(reference).c_str(), runs);
  std::printf("ratio:                %s\n", ratio_text(ours / reference).c_str());
  return 0;
}
