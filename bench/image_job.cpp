// The image job against vips and ImageMagick on the same 24-megapixel JPEG: decode, Lanczos3 to
// 1920 pixels on the long side, encode JPEG at quality 85. Every side runs as its own process
// (this program runs the job with "job"), in alternating rounds so that all see the same load;
// the best time of each and the ratios are printed, with the job's peak memory against the size
// of the decoded picture.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "imaging/job.hpp"

using namespace morfanto::bench;

namespace {

struct Run {
  double seconds = -1;  // -1 when the program failed
  long peak_kib = 0;    // the child's largest resident set
};

Run run_program(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Run run;
  if (started != 0) return run;
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) run.seconds = seconds;
  run.peak_kib = usage.ru_maxrss;
  return run;
}

int run_job(const std::string& input, const std::string& output, std::uint32_t long_side) {
  morfanto::native::imaging::ImageJob job;
  job.input = input;
  job.output = output;
  job.format = "jpg";
  job.quality = 85;
  job.resize_mode = "exact";
  job.width = long_side;  // the bench picture is landscape
  const auto done = morfanto::native::imaging::process(job);
  if (!done) {
    std::fprintf(stderr, "%s\n", done.error().full_text().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "job") {
    return run_job(argv[2], argv[3], static_cast<std::uint32_t>(std::stoul(argv[4])));
  }
  if (argc < 6) {
    std::fputs(
        "usage: bench-image-job <photo.jpg> <width> <height> <work folder> [runs]\n"
        "       bench-image-job job <input> <output> <long side>\n",
        stderr);
    return 2;
  }
  const std::string photo = argv[1], folder = argv[4];
  const double width = std::stod(argv[2]), height = std::stod(argv[3]);
  const int runs = argc > 5 ? std::max(1, std::stoi(argv[5])) : 5;
  const std::string scale = fixed_text(1920.0 / width, 6);

  Run ours{1e30, 0}, vips{1e30, 0}, magick{1e30, 0};
  long our_peak = 0;
  const auto keep_best = [](Run& best, const Run& run, const char* name) {
    if (run.seconds < 0) {
      std::fprintf(stderr, "%s failed\n", name);
      return false;
    }
    if (run.seconds < best.seconds) best = run;
    return true;
  };
  for (int i = 0; i < runs; ++i) {
    const Run job = run_program({argv[0], "job", photo, folder + "/ours.jpg", "1920"});
    if (!keep_best(ours, job, "the image job")) return 1;
    our_peak = std::max(our_peak, job.peak_kib);
    // vips resize reads the whole picture (no shrink-on-load) and uses Lanczos3 by default.
    if (!keep_best(vips, run_program({"vips", "resize", photo, folder + "/vips.jpg[Q=85]", scale}),
                   "vips")) {
      return 1;
    }
    if (!keep_best(magick,
                   run_program({"convert", photo, "-filter", "Lanczos", "-resize", "1920x",
                                "-quality", "85", folder + "/magick.jpg"}),
                   "convert")) {
      return 1;
    }
  }
  const double decoded_mib = width * height * 3 / (1024.0 * 1024.0);
  std::printf("picture: %sx%s JPEG, to 1920 wide, JPEG quality 85; best of %d\n", argv[2], argv[3],
              runs);
  std::printf("image job:          %s s\n", fixed_text(ours.seconds, 3).c_str());
  std::printf("vips resize:        %s s\n", fixed_text(vips.seconds, 3).c_str());
  std::printf("ImageMagick convert: %s s\n", fixed_text(magick.seconds, 3).c_str());
  std::printf("ratio to vips:      %s (target at most 1.0)\n",
              fixed_text(ours.seconds / vips.seconds, 3).c_str());
  std::printf("ratio to convert:   %s (target at most 0.5)\n",
              fixed_text(ours.seconds / magick.seconds, 3).c_str());
  std::printf("peak memory of the job: %s MiB = %s x the decoded RGB picture (%s MiB)\n",
              fixed_text(our_peak / 1024.0, 1).c_str(),
              fixed_text(our_peak / 1024.0 / decoded_mib, 2).c_str(),
              fixed_text(decoded_mib, 1).c_str());
  return 0;
}
