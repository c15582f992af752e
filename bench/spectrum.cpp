// bench-spectrum: the averaged spectrum of one audio file by the native library's
// average_spectrum, as the application's spectrum command computes it (ffmpeg decoding to mono
// float through a pipe, then the transforms), then exits: our side of spectrum.sh, a whole
// process like the ffmpeg decoding it is measured against.
//   bench-spectrum <audio file>     prints the number of bins; exit status 1 when it fails
#include "spectrum/spectrum.hpp"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench-spectrum <audio file>\n", stderr);
    return 2;
  }
  const auto values = morfanto::native::spectrum::average_spectrum("ffmpeg", argv[1], std::nullopt);
  if (!values) {
    std::fprintf(stderr, "%s\n", values.error().full_text().c_str());
    return 1;
  }
  std::printf("%zu\n", values.value().size());
  return 0;
}
