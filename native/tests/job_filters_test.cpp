// The job's filters: every neutral value leaves the pixels as they are, and known values move
// known pixels the way the colour arithmetic says.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "imaging/transform/blur.hpp"
#include "imaging/transform/colour_pass.hpp"
#include "job_test_support.hpp"

namespace morfanto::native::imaging::testing {
namespace {

using transform::apply_colour_pass;
using transform::needs_colour_pass;

// Infinite float fed to the filters in the range test and to box_widths, where it must be held to
// the picture's size and not reach an integer conversion as it is.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Runs a job with these filters on `picture` and reads the output back.
Image filtered(const Image& picture, const Filters& filters) {
  // Each call gets its own temporary folder, so the fixed names in.png and out.png never meet
  // those of another case.
  TempDir dir;
  write_picture(picture, dir.file("in.png"));
  // png_job leaves every other field at its default, so the filters set next are the only change
  // the job sees.
  ImageJob job = png_job(dir.file("in.png"), dir.file("out.png"));
  job.filters = filters;
  const auto done = process(job);
  // EXPECT rather than ASSERT, since ASSERT macros only return from void functions; after a
  // failure out.png is missing, so read_rgba records a second failure and returns an empty image,
  // and the caller's comparison fails too.
  EXPECT_TRUE(done.ok()) << done.error().full_text();
  return read_rgba(dir.file("out.png"));
}

// Starts from a default Filters and lets the lambda set only the fields a case names, so every
// case lists just its own changes.
Filters with(const std::function<void(Filters&)>& set) {
  Filters filters;
  set(filters);
  return filters;
}

// Each value listed must leave the output byte for byte equal to the input after a full PNG write
// and read. Blur 0.29 sits just under 0.3, the first sigma for which box_widths below gives a box
// wider than 1.
TEST(Filters, NeutralValuesLeaveEveryPixelAsItWas) {
  const struct {
    const char* name;
    Filters filters;
  } cases[] = {
      {"empty", Filters{}},
      {"the interface's neutral values", with([](Filters& f) {
         // Brightness 1 keeps each channel, since the known-values test shows brightness scaling
         // (100 becomes 200 at 2); the next cases show 0 also counts as no change.
         f.brightness = 1;
         f.saturation = 1;
         f.contrast = 1;
       })},
      {"brightness 0", with([](Filters& f) { f.brightness = 0; })},
      {"contrast 0", with([](Filters& f) { f.contrast = 0; })},
      {"saturation 0 without grayscale", with([](Filters& f) { f.saturation = 0; })},
      {"blur below 0.3", with([](Filters& f) { f.blur = 0.29f; })},
      {"blur not a number", with([](Filters& f) { f.blur = std::nanf(""); })},
      {"sharpen 0", with([](Filters& f) { f.sharpen = 0; })},
      {"negative sharpen", with([](Filters& f) { f.sharpen = -2; })},
      {"negative vignette", with([](Filters& f) { f.vignette = -1; })},
  };
  // Every pixel of distinct_picture differs from the others in red, so a moved pixel shows as
  // clearly as a changed value.
  const Image picture = distinct_picture();
  for (const auto& c : cases) {
    EXPECT_EQ(filtered(picture, c.filters).pixels, picture.pixels) << c.name;
  }
}

// Each case runs apply_colour_pass directly on one RGBA8 pixel, with no file in between. Traced:
// brightness 2 doubles 100 to 200 and 200 to 400, held to 255; contrast 2 maps v to 128 + 2 × (v −
// 128), so 10 gives −108, held to 0; negate is 255 − v and keeps alpha 40; for saturation 2, L + 2
// × (100 − L) = 139 and L + 2 × (50 − L) = 39 both give a luma L of about 61.
TEST(ColourPass, KnownValuesGiveKnownPixels) {
  const struct {
    const char* name;
    Filters filters;
    std::vector<int> before;
    std::vector<int> after;
  } cases[] = {
      {"brightness 2 holds to 255",
       with([](Filters& f) { f.brightness = 2; }),
       {200, 100, 10, 255},
       {255, 200, 20, 255}},
      {"contrast 2 around 128",
       with([](Filters& f) { f.contrast = 2; }),
       {10, 128, 200, 255},
       {0, 128, 255, 255}},
      {"negate keeps alpha",
       with([](Filters& f) { f.negate = true; }),
       {0, 128, 255, 40},
       {255, 127, 0, 40}},
      {"grayscale by luma",
       with([](Filters& f) { f.grayscale = true; }),
       {255, 0, 0, 255},
       {54, 54, 54, 255}},
      {"sepia",
       with([](Filters& f) { f.sepia = true; }),
       {100, 100, 100, 255},
       {135, 120, 94, 255}},
      {"hue half a turn",
       with([](Filters& f) { f.hue = 180; }),
       {255, 0, 0, 255},
       {0, 109, 109, 255}},
      {"saturation 2 pushes from luma",
       with([](Filters& f) { f.saturation = 2; }),
       {100, 50, 50, 255},
       {139, 39, 39, 255}},
      {"saturation 0 with grayscale",
       with([](Filters& f) {
         // Saturation 0 alone leaves the picture as it was (see the neutral test); together with
         // grayscale it gives the same grey as grayscale alone.
         f.saturation = 0;
         f.grayscale = true;
       }),
       {255, 0, 0, 255},
       {54, 54, 54, 255}},
      {"brightness, then contrast, then negate",
       with([](Filters& f) {
         // Order traced on 50: brightness makes 100, contrast makes 128 + 2 × (100 − 128) = 72,
         // negate makes 255 − 72 = 183; negate first would end at 255 instead.
         f.brightness = 2;
         f.contrast = 2;
         f.negate = true;
       }),
       {50, 50, 50, 255},
       {183, 183, 183, 255}},
      {"grayscale, then sepia",
       with([](Filters& f) {
         // Blue alone first becomes a dark grey, which sepia then tints, so the result keeps
         // roughly the proportions sepia gives grey 100 (135, 120, 94).
         f.grayscale = true;
         f.sepia = true;
       }),
       {0, 0, 255, 255},
       {25, 22, 17, 255}},
  };
  for (const auto& c : cases) {
    // The 1×1 picture takes channel ch from c.before.
    Image pixel = make_image(1, 1, PixelForm::Rgba8,
                             [&](std::uint32_t, std::uint32_t, int ch) { return c.before[ch]; });
    // needs_colour_pass must report each of these values as work to do, since none of them is
    // neutral.
    EXPECT_TRUE(needs_colour_pass(c.filters)) << c.name;
    ASSERT_TRUE(apply_colour_pass(pixel, c.filters).ok());
    EXPECT_EQ(rgba_at(pixel, 0, 0), c.after) << c.name;
  }
}

TEST(ColourPass, SaturationNearZeroAlmostRemovesColour) {
  Image pixel = plain_picture(1, 1, 255, 0, 0);
  ASSERT_TRUE(apply_colour_pass(pixel, with([](Filters& f) { f.saturation = 0.05f; })).ok());
  const auto rgba = rgba_at(pixel, 0, 0);
  EXPECT_LT(rgba[0] - rgba[1], 15);
  EXPECT_EQ(rgba[1], rgba[2]);
}

// On a plain 8×6 picture the corner ends at a twentieth of each colour (200 → 10, 100 → 5, 40 →
// 2), the centre is untouched, pixel (1, 1) lies between, and alpha 90 stays as it was.
TEST(ColourPass, VignetteDarkensTowardsTheCorners) {
  Image picture = plain_picture(8, 6, 200, 100, 40, 90);
  ASSERT_TRUE(apply_colour_pass(picture, with([](Filters& f) { f.vignette = 1; })).ok());
  EXPECT_EQ(rgba_at(picture, 0, 0), (std::vector<int>{10, 5, 2, 90}));      // keeps 0.05
  EXPECT_EQ(rgba_at(picture, 4, 3), (std::vector<int>{200, 100, 40, 90}));  // the centre
  const int half_way = rgba_at(picture, 1, 1)[0];
  EXPECT_GT(half_way, 10);
  EXPECT_LT(half_way, 200);
}

// Values beyond any slider (an infinite float from JSON's 1e39) reach no integer conversion
// unguarded: the job runs and every stored value is a byte the arithmetic allows.
TEST(Filters, InfiniteValuesAreHeldToRange) {
  // Blur and sharpen at infinity are held by box_widths to a width set by the longest side (81 for
  // a side of 40), so a small picture keeps the boxes small.
  const Image picture = distinct_picture(9, 7);
  const Image out = filtered(picture, with([](Filters& f) {
                               f.blur = kInf;
                               f.sharpen = kInf;
                               f.hue = kInf;  // no angle: every colour channel stores 0
                               f.vignette = kInf;
                             }));
  // The size must come out unchanged before pixels are read, since rgba_at does no bounds check.
  ASSERT_EQ(out.width, 9u);
  ASSERT_EQ(out.height, 7u);
  for (std::uint32_t y = 0; y < 7; ++y) {
    for (std::uint32_t x = 0; x < 9; ++x) {
      EXPECT_EQ(rgba_at(out, x, y), (std::vector<int>{0, 0, 0, 255})) << x << "," << y;
    }
  }
  // Pixel (1, 0) has red 30, green 185 and blue 40, all above zero, so infinite brightness drives
  // each to 255 while alpha stays 255.
  const Image bright = filtered(picture, with([](Filters& f) { f.brightness = kInf; }));
  EXPECT_EQ(rgba_at(bright, 1, 0), (std::vector<int>{255, 255, 255, 255}));
}

// A picture split down the middle: `left` on the left half, `right` on the right.
Image edge_picture(std::uint8_t left, std::uint8_t right) {
  // Columns 0 to 7 take left, 8 to 15 right; alpha is 255 throughout, so it must come out
  // unchanged.
  return make_image(16, 4, PixelForm::Rgba8, [&](std::uint32_t x, std::uint32_t, int c) {
    return c == 3 ? 255 : x < 8 ? left : right;
  });
}

TEST(Filters, BlurFromItsThresholdSoftensAnEdge) {
  for (const float sigma : {0.3f, 2.0f, 12.0f}) {
    const Image out = filtered(edge_picture(0, 200), with([&](Filters& f) { f.blur = sigma; }));
    EXPECT_GT(rgba_at(out, 7, 1)[0], 0) << sigma;
    EXPECT_LT(rgba_at(out, 8, 1)[0], 200) << sigma;
    EXPECT_EQ(rgba_at(out, 7, 1)[3], 255) << sigma;
  }
  // A plain picture has nothing to soften.
  const Image plain = plain_picture(5, 5, 30, 60, 90);
  // Equal values average to themselves, so any change here would come from the border handling
  // bringing in a value from outside the picture.
  EXPECT_EQ(filtered(plain, with([](Filters& f) { f.blur = 3; })).pixels, plain.pixels);
}

// Sharpening must push each side of the step away from the other: column 7 below 100, column 8
// above 150.
TEST(Filters, SharpenSteepensEdgesAboveItsThreshold) {
  for (const float sigma : {1.0f, 20.0f}) {  // the exact Gaussian and, far out, the boxes
    const Image out =
        filtered(edge_picture(100, 150), with([&](Filters& f) { f.sharpen = sigma; }));
    EXPECT_LT(rgba_at(out, 7, 2)[0], 100) << sigma;
    EXPECT_GT(rgba_at(out, 8, 2)[0], 150) << sigma;
    EXPECT_EQ(rgba_at(out, 0, 2)[3], 255) << sigma;
  }
  // A step of 2 leaves every blurred value within 1 of its own.
  const Image gentle = edge_picture(100, 102);
  // The output equals the input byte for byte, so a difference of at most 1 from the blurred value
  // changes nothing.
  EXPECT_EQ(filtered(gentle, with([](Filters& f) { f.sharpen = 1; })).pixels, gentle.pixels);
}

// For each sigma the three widths must be odd, and their variances (w² − 1) / 12 must add up to
// about sigma². At sigma 2 the widths 3, 3, 5 give (8 + 8 + 24) / 12 ≈ 3.33, square root 1.83,
// inside 2 ± 0.5. Zero, NaN and 0.29 give boxes of width 1, which leave a pixel as it is; infinite
// and huge sigmas are held to 81 for a longest side of 40.
TEST(BoxWidths, ThreeOddBoxesWhoseVarianceApproximatesSigma) {
  // longest defaults to 1000, large next to the sigmas tested, so their widths come from sigma
  // alone.
  const auto widths = [](double sigma, std::uint32_t longest = 1000) {
    const auto boxes = transform::box_widths(sigma, longest);
    return std::vector<std::uint32_t>(std::begin(boxes.widths), std::end(boxes.widths));
  };
  EXPECT_EQ(widths(0), (std::vector<std::uint32_t>{1, 1, 1}));
  EXPECT_EQ(widths(std::nan("")), (std::vector<std::uint32_t>{1, 1, 1}));
  EXPECT_EQ(widths(0.29), (std::vector<std::uint32_t>{1, 1, 1}));
  EXPECT_EQ(widths(0.3), (std::vector<std::uint32_t>{1, 1, 3}));
  EXPECT_EQ(widths(2), (std::vector<std::uint32_t>{3, 3, 5}));
  EXPECT_EQ(widths(kInf, 40), (std::vector<std::uint32_t>{81, 81, 81}));
  EXPECT_EQ(widths(1e30, 40), (std::vector<std::uint32_t>{81, 81, 81}));
  for (const double sigma : {1.0, 2.5, 5.0, 13.7, 30.0}) {
    double variance = 0;
    for (const std::uint32_t w : widths(sigma)) {
      EXPECT_EQ(w % 2, 1u) << sigma;
      // (w² − 1) / 12 is the variance of a uniform spread over w consecutive pixels, and the
      // variances of successive blurs add.
      variance += (static_cast<double>(w) * w - 1) / 12;
    }
    EXPECT_NEAR(std::sqrt(variance), sigma, 0.25 * sigma) << sigma;
  }
}

// A single 255 on a 15×15 Grey8 picture: after blurring the centre drops, its neighbours rise,
// values at equal distance match left to right and top to bottom, and horizontal and vertical
// differ by at most 1.
TEST(FastBlur, SpreadsAPointEvenlyOnAnyEightBitForm) {
  Image point = make_image(15, 15, PixelForm::Grey8, [](std::uint32_t x, std::uint32_t y, int) {
    return x == 7 && y == 7 ? 255 : 0;
  });
  ASSERT_TRUE(transform::fast_blur(point, 1.5f).ok());
  // Grey8 stores one byte per pixel, rows of 15 one after another.
  const auto at = [&](int x, int y) { return int{point.pixels[y * 15 + x]}; };
  EXPECT_LT(at(7, 7), 255);
  EXPECT_GT(at(7, 7), at(8, 7));
  EXPECT_GT(at(8, 7), 0);
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(at(7 + d, 7), at(7 - d, 7)) << d;
    EXPECT_EQ(at(7, 7 + d), at(7, 7 - d)) << d;
    EXPECT_NEAR(at(7 + d, 7), at(7, 7 + d), 1) << d;
  }
  Image sixteen = make_image(2, 2, PixelForm::Rgb16, [](auto, auto, int) { return 1; });
  // A 16-bit form is refused rather than blurred.
  EXPECT_FALSE(transform::fast_blur(sixteen, 2).ok());
}

}  // namespace
}  // namespace morfanto::native::imaging::testing
