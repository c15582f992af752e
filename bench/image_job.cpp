// bench-image-job: carries out one image job with the native library, as the application's
// image_process command does (decode, Lanczos3 to the given width, JPEG at quality 85), then prints
// the process's peak resident memory in KiB: our side of image_job.sh, a whole process like the
// vips and ImageMagick commands it is measured against.
//   bench-image-job <input> <output.jpg> <width>     exit status 1 when the job fails
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "imaging/job.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: bench-image-job <input> <output.jpg> <width>\n", stderr);
    return 2;
  }
  morfanto::native::imaging::ImageJob job;
  job.input = argv[1];
  job.output = argv[2];
  job.format = "jpg";
  job.quality = 85;
  job.resize_mode = "exact";
  job.width = static_cast<std::uint32_t>(std::stoul(argv[3]));
  const auto done = morfanto::native::imaging::process(job);
  if (!done) {
    std::fprintf(stderr, "%s\n", done.error().full_text().c_str());
    return 1;
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}
