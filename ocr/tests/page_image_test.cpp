/*
 * Tests page_pix on tiny hand-built images. Covered: exact copies of 8-bit grey and RGB, row
 * padding, alpha laid over white, rounding of 16-bit samples and clamping of float samples, the
 * empty image, output sizes when scaling down, and area averaging. image_of packs typed samples
 * into the byte buffer in host order, and grey_values and rgb_values read back only the first row
 * of the result.
 */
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
  // Samples are copied as raw bytes in host order, which is how unit_sample reads them back.
  image.pixels.resize(samples.size() * sizeof(Sample));
  // The copy is skipped for no samples, because data() on an empty vector may be null.
  if (!samples.empty()) std::memcpy(image.pixels.data(), samples.data(), image.pixels.size());
  return image;
}

// Reads row 0 only, after checking that the page is 8-bit.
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

TEST(PagePix, CopiesGreyAndRgbBytes) {
  auto grey = page_pix(image_of<std::uint8_t>(PixelForm::Grey8, 3, 1, {0, 128, 255}));
  EXPECT_EQ(grey_values(grey.get()), (std::vector<int>{0, 128, 255}));
  auto rgb = page_pix(image_of<std::uint8_t>(PixelForm::Rgb8, 2, 1, {1, 2, 3, 250, 251, 252}));
  EXPECT_EQ(rgb_values(rgb.get()), (std::vector<int>{1, 2, 3, 250, 251, 252}));
}

// The second row must start on the next word boundary, so its first and last pixels read 4 and 6.
TEST(PagePix, KeepsRowsApart) {
  // Three pixels a row is not a multiple of the library's 4-byte words.
  auto pix = page_pix(image_of<std::uint8_t>(PixelForm::Grey8, 3, 2, {1, 2, 3, 4, 5, 6}));
  l_uint32 value = 0;
  pixGetPixel(pix.get(), 0, 1, &value);
  EXPECT_EQ(value, 4u);
  pixGetPixel(pix.get(), 2, 1, &value);
  EXPECT_EQ(value, 6u);
}

TEST(PagePix, LaysTransparentPixelsOverWhite) {
  // Fully transparent gives white, opaque black stays black, and alpha 51 is 0.2: 0.8 * 255 = 204,
  // plus 0.2 * 100 = 224, and 0.2 * 200 gives 244.
  auto rgba = page_pix(
      image_of<std::uint8_t>(PixelForm::Rgba8, 3, 1, {0, 0, 0, 0, 0, 0, 0, 255, 0, 100, 200, 51}));
  // 51/255 = 0.2 opaque: 0.2*v + 0.8*255.
  EXPECT_EQ(rgb_values(rgba.get()), (std::vector<int>{255, 255, 255, 0, 0, 0, 204, 224, 244}));
  // Grey with alpha: (0, 0) is transparent and becomes white, while (0, 255) stays black.
  auto grey_alpha = page_pix(image_of<std::uint8_t>(PixelForm::GreyAlpha8, 2, 1, {0, 0, 0, 255}));
  EXPECT_EQ(grey_values(grey_alpha.get()), (std::vector<int>{255, 0}));
}

TEST(PagePix, RoundsSixteenBitSamples) {
  // 128 / 65535 * 255 is about 0.5 below rounding up, giving 0, and 32896 is 128 * 257, giving
  // exactly 128.
  auto grey = page_pix(image_of<std::uint16_t>(PixelForm::Grey16, 4, 1, {0, 128, 32896, 65535}));
  EXPECT_EQ(grey_values(grey.get()), (std::vector<int>{0, 0, 128, 255}));
  // The last sample, alpha, is 0, so the pixel is white whatever its colour.
  auto rgba = page_pix(image_of<std::uint16_t>(PixelForm::Rgba16, 1, 1, {0, 65535, 25700, 0}));
  EXPECT_EQ(rgb_values(rgba.get()), (std::vector<int>{255, 255, 255}));
}

TEST(PagePix, HoldsFloatSamplesToRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto rgb =
      page_pix(image_of<float>(PixelForm::RgbF32, 2, 1, {-0.5f, 2.0f, 0.5f, nan, 1.0f, 0.0f}));
  EXPECT_EQ(rgb_values(rgb.get()), (std::vector<int>{0, 255, 128, 0, 255, 0}));
}

TEST(PagePix, GivesNothingForAnEmptyImage) {
  EXPECT_EQ(page_pix(image_of<std::uint8_t>(PixelForm::Rgb8, 0, 0, {})), nullptr);
}

// A zero-filled image of the exact buffer size, for tests that only check the output dimensions.
Image blank(PixelForm form, std::uint32_t width, std::uint32_t height) {
  Image image;
  image.width = width;
  image.height = height;
  image.form = form;
  image.pixels.assign(std::size_t{width} * height * image.bytes_per_pixel(), 0);
  return image;
}

TEST(PagePix, ScalesDownKeepingTheAspect) {
  struct Case {
    std::uint32_t width, height;
    int longest;
    int expected_width, expected_height;
  };
  // 16000 × 4 halves to 8000 × 2; 3 × 8001 keeps width lround(2.9996) = 3; 9000 × 1 keeps height
  // 1; 5 × 3 at 4 gives lround(2.4) = 2; 5 × 3 at 5 already fits.
  for (const Case c : {Case{16000, 4, 8000, 8000, 2}, Case{3, 8001, 8000, 3, 8000},
                       Case{9000, 1, 8000, 8000, 1}, Case{5, 3, 4, 4, 2}, Case{5, 3, 5, 5, 3}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    PixPtr pix = page_pix(blank(PixelForm::Grey8, c.width, c.height), c.longest);
    ASSERT_NE(pix, nullptr);
    EXPECT_EQ(pixGetWidth(pix.get()), c.expected_width);
    EXPECT_EQ(pixGetHeight(pix.get()), c.expected_height);
  }
}

TEST(PagePix, AveragesTheAreaEachPixelCovers) {
  // Halving: each page pixel is the mean of a 2 × 2 block.
  auto halved = page_pix(
      image_of<std::uint8_t>(PixelForm::Grey8, 4, 2, {0, 100, 10, 10, 200, 100, 30, 50}), 2);
  // (0 + 100 + 200 + 100) / 4 = 100 and (10 + 10 + 30 + 50) / 4 = 25.
  EXPECT_EQ(grey_values(halved.get()), (std::vector<int>{100, 25}));
  // Three columns onto two: the middle one is shared half and half, so each side has 1.5 columns.
  auto shared = page_pix(image_of<std::uint8_t>(PixelForm::Grey8, 3, 1, {0, 90, 240}), 2);
  // (0 + 0.5 * 90) / 1.5 = 30 and (0.5 * 90 + 240) / 1.5 = 190.
  EXPECT_EQ(grey_values(shared.get()), (std::vector<int>{30, 190}));
  // Colour is laid over white before averaging: a transparent pixel counts as white.
  auto rgba =
      page_pix(image_of<std::uint8_t>(PixelForm::Rgba8, 2, 1, {11, 21, 31, 255, 0, 0, 0, 0}), 1);
  // Both pixels fall into one, with area 2: (11 + 255) / 2 = 133, (21 + 255) / 2 = 138, (31 + 255)
  // / 2 = 143.
  EXPECT_EQ(rgb_values(rgba.get()), (std::vector<int>{133, 138, 143}));
}

TEST(PagePix, KeepsTheExactPixelsOfAnImageThatFits) {
  const std::vector<std::uint8_t> samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // longest equals the width, so no scaling happens and the Rgb8 copy path runs.
  auto pix = page_pix(image_of<std::uint8_t>(PixelForm::Rgb8, 5, 1, samples), 5);
  EXPECT_EQ(rgb_values(pix.get()),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

}  // namespace
}  // namespace morfanto::ocr
