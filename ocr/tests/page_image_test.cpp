#include "page_image.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace morfanto::ocr {
namespace {

using native::imaging::Image;
using native::imaging::PixelForm;

template <typename Sample>
Image image_of(PixelForm form, std::uint32_t width, std::uint32_t height,
               const std::vector<Sample>& samples) {
  Image image;
  image.width = width;
  image.height = height;
  image.form = form;
  image.pixels.resize(samples.size() * sizeof(Sample));
  std::memcpy(image.pixels.data(), samples.data(), image.pixels.size());
  return image;
}

std::vector<int> grey_values(Pix* pix) {
  EXPECT_EQ(pixGetDepth(pix), 8);
  std::vector<int> values;
  for (int x = 0; x < pixGetWidth(pix); ++x) {
    l_uint32 value = 0;
    pixGetPixel(pix, x, 0, &value);
    values.push_back(static_cast<int>(value));
  }
  return values;
}

std::vector<int> rgb_values(Pix* pix) {
  EXPECT_EQ(pixGetDepth(pix), 32);
  std::vector<int> values;
  for (int x = 0; x < pixGetWidth(pix); ++x) {
    l_int32 r = 0, g = 0, b = 0;
    pixGetRGBPixel(pix, x, 0, &r, &g, &b);
    values.insert(values.end(), {r, g, b});
  }
  return values;
}

TEST(EightBitPix, CopiesGreyAndRgbBytes) {
  auto grey = eight_bit_pix(image_of<std::uint8_t>(PixelForm::Grey8, 3, 1, {0, 128, 255}));
  EXPECT_EQ(grey_values(grey.get()), (std::vector<int>{0, 128, 255}));
  auto rgb = eight_bit_pix(image_of<std::uint8_t>(PixelForm::Rgb8, 2, 1, {1, 2, 3, 250, 251, 252}));
  EXPECT_EQ(rgb_values(rgb.get()), (std::vector<int>{1, 2, 3, 250, 251, 252}));
}

TEST(EightBitPix, KeepsRowsApart) {
  // Three pixels a row is not a multiple of the library's 4-byte words.
  auto pix = eight_bit_pix(image_of<std::uint8_t>(PixelForm::Grey8, 3, 2, {1, 2, 3, 4, 5, 6}));
  l_uint32 value = 0;
  pixGetPixel(pix.get(), 0, 1, &value);
  EXPECT_EQ(value, 4u);
  pixGetPixel(pix.get(), 2, 1, &value);
  EXPECT_EQ(value, 6u);
}

TEST(EightBitPix, LaysTransparentPixelsOverWhite) {
  auto rgba = eight_bit_pix(
      image_of<std::uint8_t>(PixelForm::Rgba8, 3, 1, {0, 0, 0, 0, 0, 0, 0, 255, 0, 100, 200, 51}));
  // 51/255 = 0.2 opaque: 0.2*v + 0.8*255.
  EXPECT_EQ(rgb_values(rgba.get()), (std::vector<int>{255, 255, 255, 0, 0, 0, 204, 224, 244}));
  auto grey_alpha =
      eight_bit_pix(image_of<std::uint8_t>(PixelForm::GreyAlpha8, 2, 1, {0, 0, 0, 255}));
  EXPECT_EQ(grey_values(grey_alpha.get()), (std::vector<int>{255, 0}));
}

TEST(EightBitPix, RoundsSixteenBitSamples) {
  auto grey =
      eight_bit_pix(image_of<std::uint16_t>(PixelForm::Grey16, 4, 1, {0, 128, 32896, 65535}));
  EXPECT_EQ(grey_values(grey.get()), (std::vector<int>{0, 0, 128, 255}));
  auto rgba = eight_bit_pix(image_of<std::uint16_t>(PixelForm::Rgba16, 1, 1, {0, 65535, 25700, 0}));
  EXPECT_EQ(rgb_values(rgba.get()), (std::vector<int>{255, 255, 255}));
}

TEST(EightBitPix, HoldsFloatSamplesToRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto rgb =
      eight_bit_pix(image_of<float>(PixelForm::RgbF32, 2, 1, {-0.5f, 2.0f, 0.5f, nan, 1.0f, 0.0f}));
  EXPECT_EQ(rgb_values(rgb.get()), (std::vector<int>{0, 255, 128, 0, 255, 0}));
}

TEST(EightBitPix, GivesNothingForAnEmptyImage) {
  EXPECT_EQ(eight_bit_pix(image_of<std::uint8_t>(PixelForm::Rgb8, 0, 0, {})), nullptr);
}

PixPtr blank(int width, int height) { return PixPtr(pixCreate(width, height, 8)); }

TEST(LimitLongerSide, ScalesDownKeepingTheAspect) {
  PixPtr wide = limit_longer_side(blank(16000, 4));
  EXPECT_EQ(pixGetWidth(wide.get()), 8000);
  EXPECT_EQ(pixGetHeight(wide.get()), 2);
  PixPtr tall = limit_longer_side(blank(3, 8001));
  EXPECT_EQ(pixGetWidth(tall.get()), 3);
  EXPECT_EQ(pixGetHeight(tall.get()), 8000);
  PixPtr thin = limit_longer_side(blank(9000, 1));
  EXPECT_EQ(pixGetHeight(thin.get()), 1);
}

TEST(LimitLongerSide, LeavesSmallEnoughImagesAlone) {
  PixPtr square = blank(8000, 8000);
  Pix* original = square.get();
  EXPECT_EQ(limit_longer_side(std::move(square)).get(), original);
}

}  // namespace
}  // namespace morfanto::ocr
