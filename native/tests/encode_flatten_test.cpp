/*
 * Checks flatten_on_white, which blends RGBA8 pixels onto white and returns Rgb8, and
 * rgb_if_opaque, which drops alpha only when no pixel is translucent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "encode_test_support.hpp"
#include "imaging/encode.hpp"

namespace morfanto::native::imaging {
namespace {

// Builds a one-row RGBA8 image in which channel c of pixel x is pixels[x][c].
Image rgba_row(const std::vector<std::vector<int>>& pixels) {
  return testing::make_image(static_cast<std::uint32_t>(pixels.size()), 1, PixelForm::Rgba8,
                             [&](std::uint32_t x, auto, int c) { return pixels[x][c]; });
}

TEST(FlattenOnWhite, CompositesEachPixelByItsAlpha) {
  // Worked values: at alpha 128, green is ⌊(0 + 127·255) / 255⌋ = 127. At alpha 1, a channel of
  // 100 gives ⌊(100 + 254·255) / 255⌋ = 254 and 255 gives 255.
  auto flat = flatten_on_white(rgba_row({{255, 0, 0, 128},  // ⌊(c·a + (255 − a)·255) / 255⌋
                                         {12, 200, 7, 0},   // clear: white whatever its colour
                                         {12, 200, 7, 255},  // opaque: unchanged
                                         {0, 100, 255, 1}}));
  ASSERT_TRUE(flat.ok());
  EXPECT_EQ(flat->form, PixelForm::Rgb8);
  EXPECT_EQ(flat->pixels,
            (std::vector<std::uint8_t>{255, 127, 127, 255, 255, 255, 12, 200, 7, 254, 254, 255}));
}

// Grey8 has no alpha, so each grey value is repeated into R, G and B.
TEST(FlattenOnWhite, FormsWithoutAlphaOnlyBecomeRgb) {
  auto flat = flatten_on_white(testing::make_image(
      2, 1, PixelForm::Grey8, [](std::uint32_t x, auto, int) { return x ? 9 : 200; }));
  ASSERT_TRUE(flat.ok());
  EXPECT_EQ(flat->pixels, (std::vector<std::uint8_t>{200, 200, 200, 9, 9, 9}));
}

TEST(RgbIfOpaque, DropsAlphaOnlyWhenEveryPixelIsOpaque) {
  auto opaque = rgb_if_opaque(rgba_row({{1, 2, 3, 255}, {4, 5, 6, 255}}));
  ASSERT_TRUE(opaque.ok());
  EXPECT_EQ(opaque->form, PixelForm::Rgb8);
  EXPECT_EQ(opaque->pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));

  // A single alpha of 254 keeps the whole image Rgba8, with its bytes unchanged.
  auto translucent = rgb_if_opaque(rgba_row({{1, 2, 3, 255}, {4, 5, 6, 254}}));
  ASSERT_TRUE(translucent.ok());
  EXPECT_EQ(translucent->form, PixelForm::Rgba8);
  EXPECT_EQ(translucent->pixels, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 254}));
}

}  // namespace
}  // namespace morfanto::native::imaging
