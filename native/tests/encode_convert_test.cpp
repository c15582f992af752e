/*
 * Checks the pixel-form conversions and size guards of the imaging convert module on tiny
 * hand-made images. Single-pixel images from one_pixel go through to_rgba8, to_rgb8 and to_rgb16,
 * and the expected bytes pin down the scaling rules. 8-bit samples widen by 257, 16-bit samples
 * are divided by 257 and rounded, and floats are held to 0..1 with NaN as 0. Separate tests check
 * that a buffer of the wrong length is rejected and that pixel_bytes and new_image refuse sizes
 * that overflow or pass kMaxImageBytes. The last test checks how round_to_range rounds and clamps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "encode_test_support.hpp"
#include "imaging/convert.hpp"

namespace morfanto::native::imaging {
namespace {

// The byte vector is moved in without any length check, so a test can hand over a buffer that is
// too short on purpose, as the size-mismatch test does.
Image one_pixel(PixelForm form, std::vector<std::uint8_t> bytes) {
  Image image;
  image.width = 1;
  image.height = 1;
  image.form = form;
  image.pixels = std::move(bytes);
  return image;
}

// Copies the samples' in-memory bytes in host byte order, which is how an Image's pixel buffer
// holds 16-bit and float samples; for example, raw<std::uint16_t>({257}) gives two bytes of 1.
template <typename T>
std::vector<std::uint8_t> raw(std::initializer_list<T> samples) {
  std::vector<std::uint8_t> bytes(samples.size() * sizeof(T));
  std::memcpy(bytes.data(), samples.begin(), bytes.size());
  return bytes;
}

// One parameter row: a source form, one pixel of that form, and the four RGBA8 bytes expected
// back; name becomes the test's suffix.
struct ToRgba8Case {
  const char* name;
  PixelForm form;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> expected;
};

class ToRgba8 : public ::testing::TestWithParam<ToRgba8Case> {};

TEST_P(ToRgba8, ConvertsOnePixel) {
  const ToRgba8Case& c = GetParam();
  auto converted = to_rgba8(one_pixel(c.form, c.bytes));
  // full_text is streamed so that a failed conversion reports its reason.
  ASSERT_TRUE(converted.ok()) << converted.error().full_text();
  EXPECT_EQ(converted->form, PixelForm::Rgba8);
  EXPECT_EQ(converted->pixels, c.expected);
}

// Used to check that a NaN sample converts to 0 rather than to an arbitrary value.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// In grey16, 129 / 257 = 0.502 rounds to 1. In float_rgb, 0.2 × 255 = 51. The lambda names each
// case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Forms, ToRgba8,
    ::testing::Values(
        ToRgba8Case{"grey", PixelForm::Grey8, {7}, {7, 7, 7, 255}},
        ToRgba8Case{"grey_alpha", PixelForm::GreyAlpha8, {9, 40}, {9, 9, 9, 40}},
        ToRgba8Case{"rgb", PixelForm::Rgb8, {1, 2, 3}, {1, 2, 3, 255}},
        // v / 257 rounded: 33024 is 128.498, 33025 is 128.502.
        ToRgba8Case{"rgba16",
                    PixelForm::Rgba16,
                    raw<std::uint16_t>({33024, 33025, 65535, 128}),
                    {128, 129, 255, 0}},
        ToRgba8Case{"grey16", PixelForm::Grey16, raw<std::uint16_t>({129}), {1, 1, 1, 255}},
        // Floats are held to 0..1, halves go away from zero, NaN is 0.
        ToRgba8Case{
            "float", PixelForm::RgbaF32, raw<float>({0.5f, -0.5f, 1.5f, kNaN}), {128, 0, 255, 0}},
        ToRgba8Case{
            "float_rgb", PixelForm::RgbF32, raw<float>({0.2f, 1.0f, 0.0f}), {51, 255, 0, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// An alpha of 0 is just dropped: the colour bytes pass through instead of being blended onto any
// background.
TEST(Convert, ToRgb8DropsAlphaWithoutCompositing) {
  auto converted = to_rgb8(one_pixel(PixelForm::Rgba8, {10, 20, 30, 0}));
  ASSERT_TRUE(converted.ok());
  EXPECT_EQ(converted->pixels, (std::vector<std::uint8_t>{10, 20, 30}));
}

// The 8-bit sample 1 widens to 1 × 257 = 257, and grey is copied to all three channels. The float
// 0.5 × 65535 = 32767.5 rounds up to 32768, 1.0 gives 65535 and NaN gives 0.
TEST(Convert, ToRgb16ScalesEachForm) {
  auto from8 = to_rgb16(one_pixel(PixelForm::GreyAlpha8, {1, 0}));
  ASSERT_TRUE(from8.ok());
  EXPECT_EQ(from8->pixels, raw<std::uint16_t>({257, 257, 257}));
  auto from_float = to_rgb16(one_pixel(PixelForm::RgbF32, raw<float>({0.5f, 1.0f, kNaN})));
  ASSERT_TRUE(from_float.ok());
  EXPECT_EQ(from_float->pixels, raw<std::uint16_t>({32768, 65535, 0}));
}

// An Rgb8 pixel needs 3 bytes but gets 2. Both to_rgba8 and check_pixels must reject it.
TEST(Convert, BufferThatDoesNotMatchTheSizeIsAnError) {
  Image short_buffer = one_pixel(PixelForm::Rgb8, {1, 2});
  auto converted = to_rgba8(short_buffer);
  ASSERT_FALSE(converted.ok());
  EXPECT_NE(converted.error().message().find("does not match"), std::string::npos);
  EXPECT_FALSE(check_pixels(short_buffer).ok());
}

TEST(Convert, SizesThatOverflowOrCannotBeAllocatedAreErrors) {
  // RgbaF32 takes 16 bytes per pixel, and 0xFFFFFFFF squared times 16 does not fit in 64 bits, so
  // no byte count comes back.
  EXPECT_FALSE(pixel_bytes(0xFFFFFFFFu, 0xFFFFFFFFu, PixelForm::RgbaF32).has_value());
  auto overflowing = new_image(0xFFFFFFFFu, 0xFFFFFFFFu, PixelForm::RgbaF32);
  ASSERT_FALSE(overflowing.ok());
  EXPECT_EQ(overflowing.error().message(), "image of 4294967295x4294967295 pixels is too large");
  // About 2 PB, and one row over the cap of 3 GiB: refused before any memory is asked for.
  auto huge = new_image(0xFFFFFFFFu, 0x10000u, PixelForm::Rgba16);
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error().message(), "image of 4294967295x65536 pixels is too large");
  // kMaxImageBytes is 16384 × 12288 pixels of 16 bytes, which is 3 GiB. One more row, at 12289,
  // must be refused.
  ASSERT_EQ(std::uint64_t{16384} * 12288 * 16, kMaxImageBytes);
  auto over_the_cap = new_image(16384, 12289, PixelForm::RgbaF32);
  ASSERT_FALSE(over_the_cap.ok());
  EXPECT_EQ(over_the_cap.error().message(), "image of 16384x12289 pixels is too large");
}

// Halves round away from zero (2.5 → 3, −2.5 → −3), values clamp to [low, high] even at ±1e300,
// and NaN maps to low (5 for the range 5..9).
TEST(Convert, RoundToRange) {
  struct Case {
    double value;
    std::int64_t low, high, expected;
  };
  const Case cases[] = {{2.5, 0, 255, 3},         {-2.5, -10, 10, -3},  {2.4999, 0, 255, 2},
                        {300.0, 0, 255, 255},     {-1.0, 0, 255, 0},    {std::nan(""), 5, 9, 5},
                        {1e300, 0, 65535, 65535}, {-1e300, 0, 65535, 0}};
  for (const Case& c : cases) {
    // The streamed value names the failing case.
    EXPECT_EQ(round_to_range(c.value, c.low, c.high), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace morfanto::native::imaging
