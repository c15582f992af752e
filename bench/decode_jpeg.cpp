// bench-decode-jpeg: decodes one image with the native library's decode_with_metadata, as the
// application does, and exits: our side of decode_jpeg.sh, a whole process like djpeg.
//   bench-decode-jpeg <file.jpg>     prints the decoded size; exit status 1 when decoding fails
#include <cstdio>

#include "imaging/decode.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench-decode-jpeg <file.jpg>\n", stderr);
    return 2;
  }
  const auto decoded = morfanto::native::imaging::decode_with_metadata(argv[1]);
  if (!decoded) {
    std::fprintf(stderr, "decode failed: %s\n", decoded.error().full_text().c_str());
    return 1;
  }
  std::printf("%ux%u\n", static_cast<unsigned>(decoded.value().image.width),
              static_cast<unsigned>(decoded.value().image.height));
  return 0;
}
