// bench-lut-apply: reads a raw RGBA picture and a ".cube" table and applies the table with the
// native library, as the image job does, then exits: our side of lut_apply.sh, a whole process
// like the ffmpeg lut3d command it is measured against. Nothing is written.
//   bench-lut-apply <picture.rgba> <table.cube>     exit status 1 when either cannot be read
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lut/lut.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: bench-lut-apply <picture.rgba> <table.cube>\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(pixels.data()),
               static_cast<std::streamsize>(pixels.size()))) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  auto lut = morfanto::native::lut::Lut::load(argv[2]);
  if (!lut) {
    std::fprintf(stderr, "%s\n", lut.error().full_text().c_str());
    return 1;
  }
  lut->apply_rgba8(pixels, 4);
  // One byte of the result, so the work cannot be left out.
  std::printf("%u\n", static_cast<unsigned>(pixels[pixels.size() / 2]));
  return 0;
}
