// Helpers for the encoder tests: tiny images, temporary folders, file bytes, outside tools.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/image.hpp"
#include "temporary_folder.hpp"

namespace morfanto::native::imaging::testing {

// An image whose pixel at (x, y) gets its samples from `sample(x, y, channel)`.
inline Image make_image(std::uint32_t width, std::uint32_t height, PixelForm form,
                        const std::function<int(std::uint32_t, std::uint32_t, int)>& sample) {
  Image image;
  image.width = width;
  image.height = height;
  image.form = form;
  // The size is computed in size_t, so width × height × bytes per pixel cannot overflow 32 bits.
  image.pixels.resize(static_cast<std::size_t>(width) * height * image.bytes_per_pixel());
  const int n = channels(form);
  std::size_t at = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < n; ++c) {
        // Samples are produced in row-major order, one channel after another. Callers whose sample
        // function keeps state rely on this fixed order.
        const int v = sample(x, y, c);
        if (bytes_per_channel(form) == 1) {
          image.pixels[at++] = static_cast<std::uint8_t>(v);
        } else {
          // Wide samples are cut to 16 bits and stored in host byte order through memcpy.
          const std::uint16_t wide = static_cast<std::uint16_t>(v);
          std::memcpy(&image.pixels[at], &wide, 2);
          at += 2;
        }
      }
    }
  }
  return image;
}

// A picture with smooth gradients, good for lossy round trips.
inline Image gradient(std::uint32_t width, std::uint32_t height, PixelForm form) {
  return make_image(width, height, form, [&](std::uint32_t x, std::uint32_t y, int c) {
    switch (c) {
      case 0:
        // Red ramps from 0 at the left edge to 255 at the right. For example, width 40 and x = 39
        // give 255. A width of 1 divides by 1 instead of 0.
        return static_cast<int>(x * 255 / (width > 1 ? width - 1 : 1));
      case 1:
        return static_cast<int>(y * 255 / (height > 1 ? height - 1 : 1));
      case 2:
        return 128;
      default:
        // Alpha, and any channel past blue, is always 255.
        return 255;
    }
  });
}

class TempDir : public morfanto::test::TemporaryFolder {
 public:
  TempDir() : TemporaryFolder("encode-test-") {}
};

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file; a missing file gives an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
inline std::uint16_t be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
// Little-endian reader: p[0] is the least significant byte.
inline std::uint32_t le32(const std::uint8_t* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
         p[0];
}
inline std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

struct CommandOutput {
  int status = -1;
  std::string out;
};

// Runs a shell command line and collects its standard output.
inline CommandOutput run_command(const std::string& command) {
  CommandOutput result;
  FILE* pipe = popen(command.c_str(), "r");
  // If the shell cannot be started, the result keeps status -1 and no output.
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  // The status is the exit code, or -1 when the process did not exit normally.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Decodes any image file ffmpeg reads into packed RGBA8 bytes.
inline std::vector<std::uint8_t> ffmpeg_rgba(const std::string& path) {
  // Decodes only the first frame and writes raw RGBA to standard output; the path is wrapped in
  // single quotes for the shell.
  const CommandOutput decoded = run_command("ffmpeg -v error -nostdin -i '" + path +
                                            "' -frames:v 1 -f rawvideo -pix_fmt rgba -");
  // Any ffmpeg failure returns an empty vector, which never equals a non-empty pixel buffer.
  if (decoded.status != 0) return {};
  return std::vector<std::uint8_t>(decoded.out.begin(), decoded.out.end());
}

}  // namespace morfanto::native::imaging::testing
