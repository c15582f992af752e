// Computes the averaged spectrum of an audio file with the library and times ffmpeg decoding the
// same stream to mono 32-bit float into /dev/null, several times each, and prints the best times
// and their ratio: what the spectrum costs beyond the decoding it cannot avoid.
#include "spectrum/spectrum.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_support.hpp"

using namespace morfanto::bench;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: bench-spectrum <audio file> [runs]\n", stderr);
    return 2;
  }
  const std::string audio = argv[1];
  const int runs = argc > 2 ? std::max(1, std::stoi(argv[2])) : 5;

  double ours = 1e30, reference = 1e30, piped = 1e30;
  for (int i = 0; i < runs; ++i) {
    bool ok = true;
    ours = std::min(ours, seconds_of([&] {
                      auto values = morfanto::native::spectrum::average_spectrum("ffmpeg", audio,
                                                                                 std::nullopt);
                      if (!values) {
                        std::fprintf(stderr, "%s\n", values.error().full_text().c_str());
                        ok = false;
                      }
                    }));
    if (!ok) return 1;
    const double ffmpeg =
        seconds_of_program({"ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-i", audio, "-t",
                            "600", "-ac", "1", "-f", "f32le", "-y", "/dev/null"});
    if (ffmpeg < 0) {
      std::fputs("ffmpeg failed\n", stderr);
      return 1;
    }
    reference = std::min(reference, ffmpeg);
    // The same decoding read through a pipe by cat: the cost of the pipe alone, for comparison.
    const double through_pipe = seconds_of_program(
        {"sh", "-c",
         "ffmpeg -hide_banner -nostdin -v error -i \"$1\" -t 600 -ac 1 -f f32le pipe:1 | "
         "cat > /dev/null",
         "sh", audio});
    if (through_pipe >= 0) piped = std::min(piped, through_pipe);
  }
  std::printf("audio: %s\n", audio.c_str());
  std::printf("average_spectrum:         %s s (best of %d)\n", fixed_text(ours, 4).c_str(), runs);
  std::printf("ffmpeg to f32 /dev/null:  %s s (best of %d)\n", fixed_text(reference, 4).c_str(),
              runs);
  std::printf("ffmpeg to a pipe and cat:  %s s (best of %d)\n", fixed_text(piped, 4).c_str(), runs);
  std::printf("ratio:                    %s (target at most 1.1)\n",
              fixed_text(ours / reference, 3).c_str());
  std::printf("pipe and cat alone:       %s\n", fixed_text(piped / reference, 3).c_str());
  return 0;
}
