// The sizes of the job's crop and resize and of the previews' width fit, computed before any
// pixel moves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "imaging/transform/sizes.hpp"

namespace morfanto::native::imaging::transform {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// pixel_count rounds halves away from zero, turns −0.4, negatives and NaN into 0, and holds
// anything beyond the 32-bit range to 4294967295; 4294967294.6 rounds up to that maximum.
TEST(PixelCount, RoundsHalvesAwayFromZeroAndHoldsToTheRange) {
  const struct {
    double value;
    std::uint32_t count;
  } cases[] = {{0.5, 1},
               {1.49, 1},
               {2.5, 3},
               {-0.4, 0},
               {-7, 0},
               {kNaN, 0},
               {kInf, 4294967295u},
               {-kInf, 0},
               {1e300, 4294967295u},
               {4294967294.6, 4294967295u}};
  for (const auto& c : cases) EXPECT_EQ(pixel_count(c.value), c.count) << c.value;
}

// The position is rounded and held so at least one column and row remain; the size is rounded,
// held to at least 1 and cut at the image edge. Traced: 10.5 and 100.5 round to 11 and 101; x 5000
// on width 4000 becomes 3999 with w 1; NaN x becomes 0, infinite y becomes 299 with h 1, and
// infinite w covers all 400 columns. A zero, negative or NaN size, or an empty image, gives no
// rectangle.
TEST(CropRect, KeepsARectangleInsideTheImage) {
  const struct {
    Crop crop;
    Size image;
    std::optional<Rect> rect;
  } cases[] = {
      {{10.5, 0, 100.5, 50}, {400, 300}, Rect{11, 0, 101, 50}},
      {{5000, 0, 100, 100}, {4000, 3000}, Rect{3999, 0, 1, 100}},
      {{0, 5000, 10, 10}, {4000, 3000}, Rect{0, 2999, 10, 1}},
      {{-20, -3, 50, 60}, {400, 300}, Rect{0, 0, 50, 60}},
      {{390, 290, 500, 500}, {400, 300}, Rect{390, 290, 10, 10}},
      {{0, 0, 0.2, 0.2}, {400, 300}, Rect{0, 0, 1, 1}},  // R(0.2) = 0, held to 1
      {{0, 0, 100, 0}, {400, 300}, std::nullopt},
      {{0, 0, -5, 10}, {400, 300}, std::nullopt},
      {{0, 0, kNaN, 10}, {400, 300}, std::nullopt},
      {{kNaN, kInf, kInf, kInf}, {400, 300}, Rect{0, 299, 400, 1}},
      {{0, 0, 10, 10}, {0, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crop_rect(c.crop, c.image), c.rect)
        << c.crop.x << "," << c.crop.y << "," << c.crop.w << "," << c.crop.h;
  }
}

// short sets the short side and scales the long one: 4000 × 1080 / 3000 = 1440; a height alone
// gives 4000 × 500 / 3000 ≈ 666.7, rounded to 667; 1001 × 1 / 3 ≈ 333.7 becomes 334. No result
// when the short side would not shrink, when it is 0 or when no side is given. exact with one side
// keeps proportions and with two takes them as given, each held between 1 and the 32-bit maximum;
// "Short" with a capital gives nothing.
TEST(ResizeTarget, ShortShrinksTheShortSideAndExactSetsTheSize) {
  using Side = std::optional<std::uint32_t>;
  const struct {
    const char* mode;
    Side width, height;
    Size image;
    std::optional<Size> target;
  } cases[] = {
      {"short", 1080, {}, {4000, 3000}, Size{1440, 1080}},
      {"short", 1080, 500, {4000, 3000}, Size{1440, 1080}},  // width wins over height
      {"short", 1080, {}, {800, 600}, std::nullopt},         // only shrinks
      {"short", 600, {}, {800, 600}, std::nullopt},
      {"short", {}, 500, {4000, 3000}, Size{667, 500}},
      {"short", 0, {}, {4000, 3000}, std::nullopt},
      {"short", {}, {}, {4000, 3000}, std::nullopt},
      {"short", 1, {}, {1001, 3}, Size{334, 1}},
      {"exact", 1000, {}, {4000, 3000}, Size{1000, 750}},
      {"exact", {}, 750, {4000, 3000}, Size{1000, 750}},
      {"exact", 0, 0, {4000, 3000}, Size{1, 1}},
      {"exact", 5000, 100, {4000, 3000}, Size{5000, 100}},
      {"exact", 1, {}, {4000, 3000}, Size{1, 1}},  // R(0.75) = 1
      {"exact", 4294967295u, {}, {1, 2}, Size{4294967295u, 4294967295u}},
      {"exact", {}, {}, {4000, 3000}, std::nullopt},
      {"keep", 1000, 1000, {4000, 3000}, std::nullopt},
      {"Short", 1000, {}, {4000, 3000}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resize_target(std::string(c.mode), c.width, c.height, c.image), c.target)
        << c.mode << " " << c.width.value_or(0) << " " << c.height.value_or(0);
  }
  EXPECT_EQ(resize_target(std::nullopt, 10, 10, {400, 300}), std::nullopt);
}

// fit_to_width scales the height with the width: 3000 × 320 / 4000 = 240, 4000 × 900 / 3000 =
// 1200. A width at or above the image's gives nothing; 0, or a height rounding to 0, is held to 1.
TEST(FitToWidth, ShrinksToTheWidthAndNeverEnlarges) {
  const struct {
    Size image;
    std::uint32_t width;
    std::optional<Size> fitted;
  } cases[] = {
      {{4000, 3000}, 320, Size{320, 240}},
      {{4000, 3000}, 5000, std::nullopt},
      {{4000, 3000}, 4000, std::nullopt},
      {{1001, 3}, 100, Size{100, 1}},  // R(0.2997) = 0, held to 1
      {{4000, 3000}, 0, Size{1, 1}},
      {{3000, 4000}, 900, Size{900, 1200}},
  };
  for (const auto& c : cases) EXPECT_EQ(fit_to_width(c.image, c.width), c.fitted);
}

// 512 MiB at 4 bytes a pixel is 134217728 pixels, exactly 16384 × 8192, which passes, while one
// more row fails. Rgba16 counts more than 4 bytes, so 8192 × 8193 fails there; 40000² to 30000²
// passes though far above the limit, since it shrinks.
TEST(CheckEnlargement, RefusesOnlyGrowthBeyondTheDecoderLimit) {
  // The limit is 512 MiB; RGBA8 counts 4 bytes a pixel even for narrower forms.
  EXPECT_TRUE(check_enlargement({4000, 3000}, {5000, 100}, PixelForm::Rgb8).ok());
  EXPECT_TRUE(check_enlargement({10, 10}, {16384, 8192}, PixelForm::Grey8).ok());
  EXPECT_TRUE(check_enlargement({40000, 40000}, {30000, 30000}, PixelForm::Rgba8).ok());
  const auto refused = check_enlargement({10, 10}, {16384, 8193}, PixelForm::Grey8);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().full_text(), "Dimensioni di uscita troppo grandi: 16384×8193 pixel");
  EXPECT_FALSE(check_enlargement({10, 10}, {8192, 8193}, PixelForm::Rgba16).ok());
  EXPECT_FALSE(check_enlargement({1, 2}, {4294967295u, 4294967295u}, PixelForm::RgbaF32).ok());
}

}  // namespace
}  // namespace morfanto::native::imaging::transform
