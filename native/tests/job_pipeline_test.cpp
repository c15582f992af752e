// imaging::process on a 4 × 3 picture whose twelve pixels differ: where each source pixel ends up
// after every geometry step and after the steps combined in their fixed order.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "job_test_support.hpp"

namespace morfanto::native::imaging::testing {
namespace {

using Layout = std::vector<std::vector<int>>;

// One geometry case: set changes a default PNG job, width and height are the expected output size,
// and layout gives the source pixel expected at each output position.
struct GeometryCase {
  const char* name;
  std::function<void(ImageJob&)> set;
  std::uint32_t width;
  std::uint32_t height;
  Layout layout;  // empty when resampling mixes the pixels
};

// The source, for reference:  0  1  2  3 /  4  5  6  7 /  8  9 10 11
const GeometryCase kGeometry[] = {
    {"nothing", [](ImageJob&) {}, 4, 3, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
    {"crop",
     [](ImageJob& j) {
       // Crop{x, y, w, h}: columns 1 and 2 of rows 1 and 2.
       j.crop = Crop{1, 1, 2, 2};
     },
     2,
     2,
     {{5, 6}, {9, 10}}},
    {"crop rounds halves away from zero",
     [](ImageJob& j) {
       // 0.5 rounds to 1 and 2.5 to 3, so three columns starting at column 1 of row 0.
       j.crop = Crop{0.5, 0, 2.5, 1};
     },
     3,
     1,
     {{1, 2, 3}}},
    {"crop beyond the right edge keeps one column",
     [](ImageJob& j) {
       // x beyond the picture is held to the last column and w to 1; h 100 is cut to the three
       // rows.
       j.crop = Crop{5000, 0, 100, 100};
     },
     1,
     3,
     {{3}, {7}, {11}}},
    {"crop from negative corner",
     [](ImageJob& j) {
       // The corner is held to (0, 0) and the 2 × 2 size is kept, not shortened by the negative
       // offset.
       j.crop = Crop{-3, -2, 2, 2};
     },
     2,
     2,
     {{0, 1}, {4, 5}}},
    {"crop of height 0 does nothing",
     [](ImageJob& j) {
       // A zero height gives no rectangle, so the picture keeps its full size.
       j.crop = Crop{1, 1, 2, 0};
     },
     4,
     3,
     {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
    {"rotate 90",
     [](ImageJob& j) { j.rotate = 90; },
     3,
     4,
     {{8, 4, 0}, {9, 5, 1}, {10, 6, 2}, {11, 7, 3}}},
    {"rotate 180",
     [](ImageJob& j) { j.rotate = 180; },
     4,
     3,
     {{11, 10, 9, 8}, {7, 6, 5, 4}, {3, 2, 1, 0}}},
    {"rotate 270",
     [](ImageJob& j) { j.rotate = 270; },
     3,
     4,
     {{3, 7, 11}, {2, 6, 10}, {1, 5, 9}, {0, 4, 8}}},
    {"rotate 450 is a quarter turn",
     [](ImageJob& j) { j.rotate = 450; },
     3,
     4,
     {{8, 4, 0}, {9, 5, 1}, {10, 6, 2}, {11, 7, 3}}},
    {"rotate 45 does nothing",
     [](ImageJob& j) { j.rotate = 45; },
     4,
     3,
     {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
    {"flipV",
     [](ImageJob& j) { j.flip_v = true; },
     4,
     3,
     {{8, 9, 10, 11}, {4, 5, 6, 7}, {0, 1, 2, 3}}},
    {"flipH",
     [](ImageJob& j) { j.flip_h = true; },
     4,
     3,
     {{3, 2, 1, 0}, {7, 6, 5, 4}, {11, 10, 9, 8}}},
    {"flipV and flipH make a half turn",
     [](ImageJob& j) { j.flip_v = j.flip_h = true; },
     4,
     3,
     {{11, 10, 9, 8}, {7, 6, 5, 4}, {3, 2, 1, 0}}},
    {"turn, then mirror left to right",
     [](ImageJob& j) {
       // The turn comes first: its rows (8, 4, 0), (9, 5, 1) and so on, read backwards, give (0,
       // 4, 8), the source transposed.
       j.rotate = 90;
       j.flip_h = true;
     },
     3,
     4,
     {{0, 4, 8}, {1, 5, 9}, {2, 6, 10}, {3, 7, 11}}},
    {"turn, then mirror top to bottom",
     [](ImageJob& j) {
       // Turning, then reversing the row order, puts (11, 7, 3), the turned picture's last row, on
       // top.
       j.rotate = 90;
       j.flip_v = true;
     },
     3,
     4,
     {{11, 7, 3}, {10, 6, 2}, {9, 5, 1}, {8, 4, 0}}},
    {"crop in upright source pixels, then turn",
     [](ImageJob& j) {
       // The crop names columns 1 and 2 of the upright source (1 2 / 5 6 / 9 10), and the turn
       // acts on that 2 × 3 piece afterwards.
       j.crop = Crop{1, 0, 2, 3};
       j.rotate = 90;
     },
     3,
     2,
     {{9, 5, 1}, {10, 6, 2}}},
    {"exact at the same size keeps every pixel",
     [](ImageJob& j) {
       // Exact at the source's own size gives every pixel back unmixed, which the layout check
       // proves.
       j.resize_mode = "exact";
       j.width = 4;
       j.height = 3;
     },
     4,
     3,
     {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
    {"short shrinks the short side",
     [](ImageJob& j) {
       // Short side 3 shrinks to 2 and the long side follows: 4 × 2 / 3 ≈ 2.67 rounds to 3.
       // Resampling mixes pixels, so only the size is checked.
       j.resize_mode = "short";
       j.width = 2;
     },
     3,
     2,
     {}},
    {"short never enlarges",
     [](ImageJob& j) {
       // 30 exceeds the short side of 3, so nothing is resized.
       j.resize_mode = "short";
       j.width = 30;
     },
     4,
     3,
     {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
    {"exact enlarges, any proportions",
     [](ImageJob& j) {
       // Both sides are given, so the source's proportions are ignored.
       j.resize_mode = "exact";
       j.width = 9;
       j.height = 2;
     },
     9,
     2,
     {}},
    {"keep with a width does nothing",
     [](ImageJob& j) {
       // keep ignores the width.
       j.resize_mode = "keep";
       j.width = 2;
     },
     4,
     3,
     {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}},
    {"crop, then resize, then turn",
     [](ImageJob& j) {
       // Crop first: the resize sees a 2 × 3 picture, not the 4 × 3 source.
       j.crop = Crop{0, 0, 2, 3};
       j.resize_mode = "exact";
       j.width = 4;  // 2 × 3 becomes 4 × 6, then turns to 6 × 4
       j.rotate = 270;
     },
     6,
     4,
     {}},
};

// Parameterised over kGeometry; each instance runs one case.
class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, EachSourcePixelLandsWhereTheStepsPutIt) {
  const GeometryCase& c = GetParam();
  TempDir dir;
  // Each case starts from a fresh distinct_picture in its own folder.
  write_picture(distinct_picture(), dir.file("in.png"));
  ImageJob job = png_job(dir.file("in.png"), dir.file("out.png"));
  c.set(job);
  const auto done = process(job);
  ASSERT_TRUE(done.ok()) << done.error().full_text();
  const Image out = read_rgba(dir.file("out.png"));
  EXPECT_EQ(out.width, c.width);
  EXPECT_EQ(out.height, c.height);
  // An empty layout means only the size can be checked.
  if (!c.layout.empty()) {
    EXPECT_EQ(source_layout(out), c.layout);
  }
}

// Test names may hold only letters, digits and underscores, so every other character of a case's
// name becomes '_': "rotate 90" becomes rotate_90.
INSTANTIATE_TEST_SUITE_P(Steps, Geometry, ::testing::ValuesIn(kGeometry), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) {
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
});

// Six-byte pixels are cropped, turned and mirrored whole, and brought to 8 bits once at the end.
TEST(Geometry, SixteenBitPixelsMoveWhole) {
  TempDir dir;
  const Image wide =
      make_image(4, 3, PixelForm::Rgb16, [](std::uint32_t x, std::uint32_t y, int c) {
        // Pixel i holds i × 5000 + 130 + 1000 × channel, at most 11 × 5000 + 130 + 2000 = 57130,
        // inside 16 bits, with neighbours far apart so any mix-up shows.
        return static_cast<int>((y * 4 + x) * 5000 + 130 + 1000 * c);
      });
  ASSERT_TRUE(save_by_extension(wide, dir.file("in.png")).ok());
  ImageJob job = png_job(dir.file("in.png"), dir.file("out.png"));
  // Columns 1 to 3 of the source, all three rows.
  job.crop = Crop{1, 0, 3, 3};
  job.rotate = 180;
  job.flip_h = true;  // with the half turn: top to bottom
  const auto done = process(job);
  ASSERT_TRUE(done.ok()) << done.error().full_text();
  const Image out = read_rgba(dir.file("out.png"));
  ASSERT_EQ(out.width, 3u);
  ASSERT_EQ(out.height, 3u);
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 3; ++x) {
      // The half turn plus mirror reverses the rows only, so output row y shows source row 2 − y,
      // shifted one column by the crop.
      const int source = static_cast<int>((2 - y) * 4 + x + 1);
      for (int c = 0; c < 3; ++c) {
        // (v + 128) / 257 is the rounded reduction from 16 to 8 bits, since 257 × 255 = 65535:
        // pixel 1's red 5130 gives 5258 / 257 = 20.
        EXPECT_EQ(rgba_at(out, x, y)[c], (source * 5000 + 130 + 1000 * c + 128) / 257)
            << x << "," << y << " channel " << c;
      }
    }
  }
}

}  // namespace
}  // namespace morfanto::native::imaging::testing
