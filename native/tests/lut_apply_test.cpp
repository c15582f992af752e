// Looking colours up and applying tables to 8-bit pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "lut/lut.hpp"
#include "lut_test_support.hpp"

namespace morfanto::native::lut::test {
namespace {

using Pixels = std::vector<std::uint8_t>;

// x × 255 rounded half away from zero, NaN and negatives 0, at most 255: computed apart from the
// library's own conversion.
std::uint8_t expected_byte(float x) {
  const double y = std::round(static_cast<double>(x * 255.0f));
  if (std::isnan(y) || y <= 0) return 0;
  return y >= 255 ? 255 : static_cast<std::uint8_t>(y);
}

// RGBA pixels whose colours step through the RGB cube by `step`, alpha counting along.
Pixels colour_grid(int step) {
  Pixels pixels;
  int alpha = 0;
  for (int b = 0; b < 256; b += step)
    for (int g = 0; g < 256; g += step)
      for (int r = 0; r < 256; r += step) {
        pixels.insert(pixels.end(),
                      {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                       static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(alpha++ & 0xFF)});
      }
  return pixels;
}

TEST(LutLookup, CornersEdgesAndClamping) {
  const Lut lut = table(3, [](float r, float g, float b) {
    return std::array<float, 3>{r * 2, g - 1, b * b};
  });
  const struct {
    std::array<float, 3> in, out;
  } cases[] = {
      {{0, 0, 0}, {0, -1, 0}},
      {{1, 1, 1}, {2, 0, 1}},
      {{0.5f, 0.5f, 0.5f}, {1, -0.5f, 0.25f}},
      {{0.25f, 0.75f, 0.75f}, {0.5f, -0.25f, 0.625f}},  // halfway between 0.25 and 1
      {{-3, 7, -0.0f}, {0, 0, 0}},                      // held to 0..1
      {{std::numeric_limits<float>::quiet_NaN(), 2, 1}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lut.lookup(c.in[0], c.in[1], c.in[2]), c.out)
        << c.in[0] << " " << c.in[1] << " " << c.in[2];
  }
}

TEST(LutApply, IdentityTablesLeaveEveryColourAndAlphaAsTheyAre) {
  const Pixels original = colour_grid(3);
  for (const std::uint64_t size : {2u, 17u, 33u, 64u}) {
    Pixels pixels = original;
    table(size, identity).apply_rgba8(pixels, 4);
    EXPECT_EQ(pixels, original) << "size " << size;
  }
}

TEST(LutApply, KnownTablesGiveKnownPixels) {
  const Lut swap = table(2, [](float r, float g, float b) {
    return std::array<float, 3>{b, r, g};
  });
  const Lut invert = table(5, [](float r, float g, float b) {
    return std::array<float, 3>{1 - r, 1 - g, 1 - b};
  });
  const Lut out_of_range = table(2, [](float, float, float) {
    return std::array<float, 3>{1e30f, -0.5f, std::numeric_limits<float>::quiet_NaN()};
  });
  // Interpolating between infinities subtracts them: NaN, which gives 0.
  const Lut infinite = table(2, [](float, float, float) {
    const float inf = std::numeric_limits<float>::infinity();
    return std::array<float, 3>{inf, -inf, inf};
  });
  const struct {
    const Lut* lut;
    Pixels in, out;
  } cases[] = {
      {&swap, {10, 20, 30, 40, 255, 0, 128, 7}, {30, 10, 20, 40, 128, 255, 0, 7}},
      {&invert, {0, 100, 255, 0, 1, 2, 3, 255}, {255, 155, 0, 0, 254, 253, 252, 255}},
      // Infinite and NaN entries never reach an integer conversion unchecked.
      {&out_of_range, {0, 0, 0, 9, 255, 255, 255, 9}, {255, 0, 0, 9, 255, 0, 0, 9}},
      {&infinite, {0, 0, 0, 9, 200, 100, 50, 9}, {0, 0, 0, 9, 0, 0, 0, 9}},
  };
  for (const auto& c : cases) {
    Pixels pixels = c.in;
    c.lut->apply_rgba8(pixels, 4);
    EXPECT_EQ(pixels, c.out);
  }
}

TEST(LutApply, StridesAndTrailingBytes) {
  const Lut invert = table(2, [](float r, float g, float b) {
    return std::array<float, 3>{1 - r, 1 - g, 1 - b};
  });
  const struct {
    std::size_t stride;
    Pixels in, out;
  } cases[] = {
      {3, {0, 10, 20, 30, 40, 50, 60}, {255, 245, 235, 225, 215, 205, 60}},
      {4, {0, 10, 20, 30, 40, 50, 60}, {255, 245, 235, 30, 40, 50, 60}},
      {5, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, {255, 245, 235, 30, 40, 205, 195, 185, 80, 90}},
      {2, {0, 10, 20, 30}, {0, 10, 20, 30}},  // too narrow for a colour: left alone
  };
  for (const auto& c : cases) {
    Pixels pixels = c.in;
    invert.apply_rgba8(pixels, c.stride);
    EXPECT_EQ(pixels, c.out) << "stride " << c.stride;
  }
}

TEST(LutApply, UnusableTablesLeavePixelsAlone) {
  Lut one_entry;
  one_entry.size = 1;
  one_entry.data = {0.5f, 0.5f, 0.5f};
  Lut short_data = table(3, identity);
  short_data.data.pop_back();
  for (const Lut* lut : {&one_entry, &short_data}) {
    Pixels pixels = {1, 2, 3, 4};
    lut->apply_rgba8(pixels, 4);
    EXPECT_EQ(pixels, (Pixels{1, 2, 3, 4}));
  }
}

// A picture large enough to be shared over the pool, with repeated and scattered colours, comes
// out as each pixel looked up on its own.
TEST(LutApply, LargePictureEqualsPixelByPixelLookup) {
  const Lut lut = table(9, [](float r, float g, float b) {
    return std::array<float, 3>{std::pow(r, 0.7f) * 1.1f - 0.02f, 0.3f * r + 0.6f * g + 0.1f * b,
                                b * b + 0.05f * std::sin(9 * g)};
  });
  std::mt19937 random(7);
  Pixels pixels(1500 * 1000 * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    // Runs of equal colours, then noise, as in photos.
    const bool flat = (i / 4) % 1000 < 300;
    for (int c = 0; c < 4; ++c)
      pixels[i + c] = static_cast<std::uint8_t>(flat ? 77 + c : random() & 0xFF);
  }
  Pixels expected = pixels;
  for (std::size_t i = 0; i < expected.size(); i += 4) {
    const auto out =
        lut.lookup(expected[i] / 255.0f, expected[i + 1] / 255.0f, expected[i + 2] / 255.0f);
    for (int c = 0; c < 3; ++c) expected[i + c] = expected_byte(out[c]);
  }
  lut.apply_rgba8(pixels, 4);
  EXPECT_TRUE(pixels == expected);
}

}  // namespace
}  // namespace morfanto::native::lut::test
