// Resizing in every pixel form with both filters.
#include "imaging/transform/resample.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "encode_test_support.hpp"

namespace morfanto::native::imaging::testing {
namespace {

using transform::resize;
using transform::ResizeFilter;
using transform::Size;

// A plain image: every sample of channel c is value(c), in the form's own sample type.
Image plain(std::uint32_t width, std::uint32_t height, PixelForm form) {
  Image image;
  image.width = width;
  image.height = height;
  image.form = form;
  image.pixels.resize(std::size_t{width} * height * image.bytes_per_pixel());
  const int n = channels(form);
  for (std::size_t p = 0; p < std::size_t{width} * height; ++p) {
    for (int c = 0; c < n; ++c) {
      std::uint8_t* at = image.pixels.data() + (p * n + c) * bytes_per_channel(form);
      switch (bytes_per_channel(form)) {
        case 1:
          *at = static_cast<std::uint8_t>(40 + 50 * c);
          break;
        case 2: {
          const std::uint16_t v = static_cast<std::uint16_t>(1001 + 20000 * c);  // not 8-bit
          std::memcpy(at, &v, 2);
          break;
        }
        default: {
          const float v = 0.123f + 0.25f * c;
          std::memcpy(at, &v, 4);
        }
      }
    }
  }
  return image;
}

TEST(Resize, PlainImagesStayPlainInTheirOwnForm) {
  const PixelForm forms[] = {PixelForm::Grey8,  PixelForm::GreyAlpha8, PixelForm::Rgb8,
                             PixelForm::Rgba8,  PixelForm::Grey16,     PixelForm::GreyAlpha16,
                             PixelForm::Rgb16,  PixelForm::Rgba16,     PixelForm::RgbF32,
                             PixelForm::RgbaF32};
  // Shrinking, enlarging, both at once, and a narrow-and-tall target that narrows rows first.
  const Size targets[] = {{7, 5}, {45, 31}, {3, 40}, {2, 90}};
  for (const PixelForm form : forms) {
    const Image source = plain(23, 17, form);
    for (const ResizeFilter filter : {ResizeFilter::Triangle, ResizeFilter::Lanczos3}) {
      for (const Size target : targets) {
        auto resized = resize(source, target, filter);
        ASSERT_TRUE(resized.ok()) << resized.error().full_text();
        EXPECT_EQ(resized->form, form);
        EXPECT_EQ(resized->width, target.width);
        EXPECT_EQ(resized->height, target.height);
        const Image expected = plain(target.width, target.height, form);
        if (bytes_per_channel(form) == 4) {
          const float* got = reinterpret_cast<const float*>(resized->pixels.data());
          const float* want = reinterpret_cast<const float*>(expected.pixels.data());
          for (std::size_t i = 0; i < expected.pixels.size() / 4; ++i) {
            ASSERT_NEAR(got[i], want[i], 1e-5) << static_cast<int>(form) << " at " << i;
          }
        } else {
          ASSERT_EQ(resized->pixels, expected.pixels)
              << static_cast<int>(form) << " to " << target.width << "x" << target.height;
        }
      }
    }
  }
}

TEST(Resize, TriangleHalvingAveragesNeighbouringColumns) {
  // Columns alternate 0 and 200; the tent over four source columns gives 100 inside.
  const Image stripes = make_image(
      16, 2, PixelForm::Grey8, [](std::uint32_t x, std::uint32_t, int) { return x % 2 ? 200 : 0; });
  auto halved = resize(stripes, {8, 2}, ResizeFilter::Triangle);
  ASSERT_TRUE(halved.ok());
  for (std::uint32_t x = 1; x < 7; ++x) EXPECT_EQ(halved->pixels[x], 100) << x;
}

TEST(Resize, LanczosEnlargingKeepsARampStraight) {
  const Image ramp = make_image(20, 1, PixelForm::Grey8,
                                [](std::uint32_t x, std::uint32_t, int) { return 10 * x + 5; });
  auto doubled = resize(ramp, {40, 1}, ResizeFilter::Lanczos3);
  ASSERT_TRUE(doubled.ok());
  // Output pixel o sits at source position (o + 0.5) / 2 − 0.5; away from the edges a ramp
  // resampled by a symmetric kernel stays a ramp.
  for (std::uint32_t o = 8; o < 32; ++o) {
    const double position = (o + 0.5) / 2 - 0.5;
    EXPECT_NEAR(doubled->pixels[o], 10 * position + 5, 1.0) << o;
  }
}

// When rows are narrowed first the result is the two one-axis resizes made one after the other.
TEST(Resize, NarrowingFirstEqualsTheTwoPassesInTurn) {
  const Image source = gradient(64, 8, PixelForm::Rgb8);
  auto direct = resize(source, {8, 64}, ResizeFilter::Lanczos3);
  auto narrowed = resize(source, {8, 8}, ResizeFilter::Lanczos3);
  ASSERT_TRUE(direct.ok() && narrowed.ok());
  auto stretched = resize(narrowed.value(), {8, 64}, ResizeFilter::Lanczos3);
  ASSERT_TRUE(stretched.ok());
  EXPECT_EQ(direct->pixels, stretched->pixels);
}

TEST(Resize, EmptyTargetsAndAbsurdSidesAreRefused) {
  const Image source = plain(4, 4, PixelForm::Rgb8);
  EXPECT_FALSE(resize(source, {0, 4}, ResizeFilter::Lanczos3).ok());
  const auto absurd = resize(source, {400000000, 1}, ResizeFilter::Lanczos3);
  ASSERT_FALSE(absurd.ok());
  EXPECT_EQ(absurd.error().full_text(), "Immagine troppo grande da ridimensionare");
}

}  // namespace
}  // namespace morfanto::native::imaging::testing
