// Applies a ".cube" table to a raw RGBA picture with the library and with ffmpeg's lut3d filter
// (trilinear, like the library), several times each, and prints the best times and their ratio.
// Both sides read the picture from the file and the table from its text.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "lut/lut.hpp"

using namespace morfanto::bench;

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: bench-lut-apply <picture.rgba> <width> <height> <table.cube> [runs]\n",
               stderr);
    return 2;
  }
  const std::string picture = argv[1], width = argv[2], height = argv[3], cube = argv[4];
  const int runs = argc > 5 ? std::max(1, std::stoi(argv[5])) : 5;

  double ours = 1e30, reference = 1e30, apply_alone = 1e30;
  for (int i = 0; i < runs; ++i) {
    bool ok = true;
    ours = std::min(ours, seconds_of([&] {
                      std::ifstream in(picture, std::ios::binary | std::ios::ate);
                      std::vector<std::uint8_t> pixels(static_cast<std::size_t>(in.tellg()));
                      in.seekg(0);
                      in.read(reinterpret_cast<char*>(pixels.data()),
                              static_cast<std::streamsize>(pixels.size()));
                      auto lut = morfanto::native::lut::Lut::load(cube);
                      if (!lut) {
                        std::fprintf(stderr, "%s\n", lut.error().full_text().c_str());
                        ok = false;
                        return;
                      }
                      apply_alone =
                          std::min(apply_alone, seconds_of([&] { lut->apply_rgba8(pixels, 4); }));
                    }));
    if (!ok) return 1;
    // Alternated with ours, so that both see the same machine load.
    const double ffmpeg =
        seconds_of_program({"ffmpeg", "-hide_banner", "-v", "error", "-nostdin", "-f", "rawvideo",
                            "-pix_fmt", "rgba", "-s", width + "x" + height, "-i", picture, "-vf",
                            "lut3d=file=" + cube + ":interp=trilinear", "-f", "null", "-"});
    if (ffmpeg < 0) {
      std::fputs("ffmpeg failed\n", stderr);
      return 1;
    }
    reference = std::min(reference, ffmpeg);
  }
  std::printf("picture: %sx%s RGBA, table %s\n", width.c_str(), height.c_str(), cube.c_str());
  std::printf("Lut::load + apply_rgba8: %s s (best of %d, file reading included)\n",
              fixed_text(ours, 4).c_str(), runs);
  std::printf("apply_rgba8 alone:       %s s\n", fixed_text(apply_alone, 4).c_str());
  std::printf("ffmpeg lut3d:            %s s (best of %d, process included)\n",
              fixed_text(reference, 4).c_str(), runs);
  std::printf("ratio:                   %s (target at most 0.6)\n",
              fixed_text(ours / reference, 3).c_str());
  return 0;
}
