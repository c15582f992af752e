// Fixtures for the image job and preview tests: small pictures written with the library's own PNG
// save, read back with its decoder, and a map from pixels back to where they came from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "encode_test_support.hpp"
#include "imaging/convert.hpp"
#include "imaging/decode.hpp"
#include "imaging/encode.hpp"
#include "imaging/job.hpp"

namespace morfanto::native::imaging::testing {

// Pixel number i of the distinct picture (x + 4y on a 4 × 3 grid) has red 10 + 20i, so red names
// the source pixel; green and blue differ too, alpha is opaque.
inline Image distinct_picture(std::uint32_t width = 4, std::uint32_t height = 3) {
  return make_image(width, height, PixelForm::Rgba8, [&](std::uint32_t x, std::uint32_t y, int c) {
    const int i = static_cast<int>(y * width + x);
    const int values[4] = {10 + 20 * i, 200 - 15 * i, (37 * i + 3) % 256, 255};
    return values[c];
  });
}

// A picture whose every pixel is the same colour.
inline Image plain_picture(std::uint32_t width, std::uint32_t height, std::uint8_t r,
                           std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  return make_image(width, height, PixelForm::Rgba8, [&](std::uint32_t, std::uint32_t, int c) {
    const int values[4] = {r, g, b, a};
    return values[c];
  });
}

inline void write_picture(const Image& image, const std::string& path,
                          IccProfile profile = std::nullopt) {
  auto saved = save(image, path, "png", 100, std::move(profile));
  ASSERT_TRUE(saved.ok()) << saved.error().full_text();
}

// The file decoded and converted to RGBA8; an empty image when it cannot be read.
inline Image read_rgba(const std::string& path) {
  auto decoded = decode_with_metadata(path);
  if (!decoded) {
    ADD_FAILURE() << decoded.error().full_text();
    return {};
  }
  auto rgba = to_rgba8(decoded->image);
  return rgba ? std::move(rgba).value() : Image{};
}

inline std::vector<int> rgba_at(const Image& rgba8, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = rgba8.pixels.data() + (std::size_t{y} * rgba8.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Which source pixel of distinct_picture each pixel shows, row by row (−1 for none).
inline std::vector<std::vector<int>> source_layout(const Image& rgba8) {
  std::vector<std::vector<int>> rows(rgba8.height, std::vector<int>(rgba8.width));
  for (std::uint32_t y = 0; y < rgba8.height; ++y) {
    for (std::uint32_t x = 0; x < rgba8.width; ++x) {
      const int red = rgba_at(rgba8, x, y)[0];
      rows[y][x] = (red - 10) % 20 == 0 ? (red - 10) / 20 : -1;
    }
  }
  return rows;
}

// A job from `input` to a PNG at `output` with everything else at its defaults.
inline ImageJob png_job(const std::string& input, const std::string& output) {
  ImageJob job;
  job.input = input;
  job.output = output;
  job.format = "png";
  return job;
}

}  // namespace morfanto::native::imaging::testing
