/*
 * Saves RGBA8 images as GIF through save and reads them back with giflib, and in one case ffmpeg,
 * to check what the encoder writes. The expected file is one GIF89a frame that covers the canvas,
 * with its own local colour table and no looping extension. Up to 256 colours get an exact sorted
 * table and more get a NeuQuant table, and the transparent entry is used by exactly the fully
 * clear pixels. saved_gif writes one file into a TempDir, and read_gif gathers what the tests
 * compare into a ReadGif. A last test checks that an over-wide image fails and leaves an empty
 * file.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <set>
#include <string>
#include <vector>

#include "encode_test_support.hpp"
#include "imaging/encode.hpp"
#include "imaging/encode/palette.hpp"

namespace morfanto::native::imaging {
namespace {

using testing::make_image;
using testing::read_bytes;
using testing::TempDir;

// What giflib reads back from a one-frame file.
struct ReadGif {
  int width = 0, height = 0, images = 0;
  bool global_table = false;
  std::vector<std::array<int, 3>> table;  // the image's local table
  std::vector<int> indices;
  // −1 marks that no graphics control block was read; transparent starts as giflib's
  // NO_TRANSPARENT_COLOR.
  int disposal = -1, delay = -1, transparent = NO_TRANSPARENT_COLOR;
};

// When opening or reading fails, a test failure is recorded and the fields keep their defaults, so
// the calling test's own checks fail as well.
ReadGif read_gif(const std::string& path) {
  ReadGif out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    ADD_FAILURE() << "giflib cannot open " << path << ": " << GifErrorString(error);
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "giflib cannot read " << path << ": " << GifErrorString(gif->Error);
  } else {
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    out.images = gif->ImageCount;
    out.global_table = gif->SColorMap != nullptr;
    // Only the first saved image is examined; images checks that it is the only one.
    const SavedImage& image = gif->SavedImages[0];
    EXPECT_EQ(image.ImageDesc.Left, 0);
    EXPECT_EQ(image.ImageDesc.Top, 0);
    EXPECT_EQ(image.ImageDesc.Width, gif->SWidth);
    EXPECT_EQ(image.ImageDesc.Height, gif->SHeight);
    if (image.ImageDesc.ColorMap) {
      for (int i = 0; i < image.ImageDesc.ColorMap->ColorCount; ++i) {
        const GifColorType c = image.ImageDesc.ColorMap->Colors[i];
        out.table.push_back({c.Red, c.Green, c.Blue});
      }
    }
    // RasterBits holds one palette index per pixel, row by row, width × height of them.
    out.indices.assign(image.RasterBits,
                       image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    GraphicsControlBlock control{};
    // If image 0 has no graphics control extension, disposal, delay and transparent keep their
    // sentinel values.
    if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) {
      out.disposal = control.DisposalMode;
      out.delay = control.DelayTime;
      out.transparent = control.TransparentColor;
    }
  }
  DGifCloseFile(gif, &error);
  return out;
}

// Quality 50 and a 40-byte ICC profile are passed; the first test checks that the profile does not
// reach the GIF.
std::string saved_gif(const TempDir& dir, const Image& image) {
  const std::string path = dir.file("out.gif");
  auto saved = save(image, path, "gif", 50, std::vector<std::uint8_t>(40, 1));
  EXPECT_TRUE(saved.ok()) << saved.error().full_text();
  return path;
}

TEST(GifEncoding, OneFrameGif89aWithALocalTableAndNoLooping) {
  TempDir dir;
  const Image image =
      make_image(3, 2, PixelForm::Rgba8, [](std::uint32_t x, std::uint32_t y, int c) {
        // Each of the six pixels gets a distinct opaque colour, (x + y·3)·40 + c.
        return c == 3 ? 255 : static_cast<int>((x + y * 3) * 40 + c);
      });
  const std::string path = saved_gif(dir, image);
  const auto bytes = read_bytes(path);
  ASSERT_GE(bytes.size(), 13u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  EXPECT_EQ(bytes.back(), 0x3B);
  const std::string text(bytes.begin(), bytes.end());
  // No NETSCAPE application extension means no loop count is written. No "ICC" text shows that the
  // profile given to save was left out.
  EXPECT_EQ(text.find("NETSCAPE"), std::string::npos);
  EXPECT_EQ(text.find("ICC"), std::string::npos);

  const ReadGif gif = read_gif(path);
  EXPECT_EQ(gif.width, 3);
  EXPECT_EQ(gif.height, 2);
  EXPECT_EQ(gif.images, 1);
  EXPECT_FALSE(gif.global_table);
  EXPECT_EQ(gif.table.size(), 8u);  // six colours padded to a power of two
  EXPECT_EQ(gif.disposal, DISPOSE_BACKGROUND);
  EXPECT_EQ(gif.delay, 0);
  EXPECT_EQ(gif.transparent, NO_TRANSPARENT_COLOR);
}

// The parameter is the number of distinct colours in the picture.
class GifExactTable : public ::testing::TestWithParam<int> {};

TEST_P(GifExactTable, ListsTheColoursSortedAndPaddedWithBlack) {
  const int colours = GetParam();
  // Colour k in scrambled order over the pixels; colours vary in R, G and B.
  const auto colour_of = [](int k) {
    return std::array<int, 3>{(k * 37) % 256, (k * 11) % 7 * 30, 255 - k % 256};
  };
  const std::uint32_t width = static_cast<std::uint32_t>(colours);
  const Image image =
      make_image(width, 2, PixelForm::Rgba8, [&](std::uint32_t x, std::uint32_t y, int c) {
        // 7 shares no factor with 1, 3, 5 or 256, so x·7 mod width visits every colour once per
        // row; for width 5, row 0 gives 0, 2, 4, 1, 3.
        const int k = static_cast<int>((x * 7 + y * 3) % width);
        return c == 3 ? 255 : colour_of(k)[c];
      });
  TempDir dir;
  const ReadGif gif = read_gif(saved_gif(dir, image));
  std::set<std::array<int, 3>> distinct;
  for (int k = 0; k < colours; ++k) distinct.insert(colour_of(k));
  // colour_of must give distinct colours for each tested count, or the expected table size would
  // be wrong.
  ASSERT_EQ(distinct.size(), static_cast<std::size_t>(colours));
  // The table has at least 2 entries and is rounded up to a power of two: 1 colour gives 2, 3
  // gives 4, 5 gives 8 and 256 gives 256.
  const std::size_t size = std::max<std::size_t>(2, std::bit_ceil(distinct.size()));
  ASSERT_EQ(gif.table.size(), size);
  // std::set orders lexicographically by (R, G, B), which is the order the table must follow, and
  // black fills the padding.
  std::vector<std::array<int, 3>> expected(distinct.begin(), distinct.end());
  expected.resize(size, {0, 0, 0});
  EXPECT_EQ(gif.table, expected);
  ASSERT_EQ(gif.indices.size(), image.pixels.size() / 4);
  // An exact table loses nothing, so every pixel's index must point at exactly its source colour.
  for (std::size_t p = 0; p < gif.indices.size(); ++p) {
    const auto& entry = gif.table[gif.indices[p]];
    for (int c = 0; c < 3; ++c) ASSERT_EQ(entry[c], image.pixels[p * 4 + c]) << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, GifExactTable, ::testing::Values(1, 3, 5, 256));

// A picture of many colours: every pixel of a gradient differs.
Image many_colours(std::uint32_t side, bool with_transparency) {
  // R rises with x, G with y, and B is (x·y) mod 256. With transparency, pixels where x + y is a
  // multiple of 5 are fully clear. side − 1 is a divisor, so side must be at least 2.
  return make_image(side, side, PixelForm::Rgba8, [=](std::uint32_t x, std::uint32_t y, int c) {
    if (c == 3) return with_transparency && (x + y) % 5 == 0 ? 0 : 255;
    return static_cast<int>(c == 0   ? x * 255 / (side - 1)
                            : c == 1 ? y * 255 / (side - 1)
                                     : (x * y) % 256);
  });
}

// 256 greys plus one red make 257 distinct colours, which forces the approximate path with a table
// capped at 256. The 256 greys alone still fit exactly.
TEST(GifEncoding, MoreThan256ColoursUseNeuQuant) {
  // 257 colours: 256 distinct greys and one red.
  const Image image = make_image(257, 1, PixelForm::Rgba8, [](std::uint32_t x, auto, int c) {
    if (c == 3) return 255;
    return x == 256 ? (c == 0 ? 255 : 0) : static_cast<int>(x);
  });
  auto indexed = encoding::index_colours(image);
  ASSERT_TRUE(indexed.ok());
  EXPECT_FALSE(indexed->exact);
  EXPECT_EQ(indexed->table.size(), 256u);

  auto exact = encoding::index_colours(
      make_image(256, 1, PixelForm::Rgba8,
                 [](std::uint32_t x, auto, int c) { return c == 3 ? 255 : static_cast<int>(x); }));
  ASSERT_TRUE(exact.ok());
  EXPECT_TRUE(exact->exact);
}

TEST(GifEncoding, NeuQuantTableStaysCloseToThePicture) {
  // 4096 colours on a plane: a 16 x 16 grid of entries would be off by 2.7 on average.
  const Image image =
      make_image(64, 64, PixelForm::Rgba8, [](std::uint32_t x, std::uint32_t y, int c) {
        // x·4 and y·4 run from 0 to 252 in steps of 4, with blue fixed at 128, giving 64 × 64 =
        // 4096 distinct colours.
        const int samples[4] = {static_cast<int>(x * 4), static_cast<int>(y * 4), 128, 255};
        return samples[c];
      });
  TempDir dir;
  const ReadGif gif = read_gif(saved_gif(dir, image));
  ASSERT_EQ(gif.table.size(), 256u);
  ASSERT_EQ(gif.indices.size(), 64u * 64u);
  double total = 0;
  for (std::size_t p = 0; p < gif.indices.size(); ++p) {
    for (int c = 0; c < 3; ++c)
      total += std::abs(gif.table[gif.indices[p]][c] - image.pixels[p * 4 + c]);
  }
  // The mean absolute error per channel over all pixels must stay below 5.
  EXPECT_LT(total / (gif.indices.size() * 3.0), 5.0);
}

struct TransparencyCase {
  const char* name;
  Image image;
};

class GifTransparency : public ::testing::TestWithParam<TransparencyCase> {};

// Checks both ways: alpha-0 pixels must use the transparent index, and no other pixel may use it,
// whatever its colour.
TEST_P(GifTransparency, EveryClearPixelAndOnlyThoseUseTheTransparentEntry) {
  const Image& image = GetParam().image;
  TempDir dir;
  const ReadGif gif = read_gif(saved_gif(dir, image));
  ASSERT_NE(gif.transparent, NO_TRANSPARENT_COLOR);
  ASSERT_EQ(gif.indices.size(), image.pixels.size() / 4);
  for (std::size_t p = 0; p < gif.indices.size(); ++p) {
    if (image.pixels[p * 4 + 3] == 0) {
      EXPECT_EQ(gif.indices[p], gif.transparent) << "pixel " << p;
    } else {
      EXPECT_NE(gif.indices[p], gif.transparent) << "pixel " << p;
    }
  }
}

// The exact case mixes clear pixels of different colours with opaque black and a pixel at alpha
// 100. The neuquant case is a 48 × 48 gradient of 2304 colours, so transparency is also checked on
// the approximate path.
INSTANTIATE_TEST_SUITE_P(
    Cases, GifTransparency,
    ::testing::Values(
        // Clear pixels of different colours, an opaque black, and a translucent pixel.
        TransparencyCase{"exact", make_image(5, 1, PixelForm::Rgba8,
                                             [](std::uint32_t x, auto, int c) {
                                               const int pixels[5][4] = {{255, 0, 0, 0},
                                                                         {0, 0, 0, 255},
                                                                         {0, 0, 255, 0},
                                                                         {10, 20, 30, 100},
                                                                         {0, 0, 0, 0}};
                                               return pixels[x][c];
                                             })},
        TransparencyCase{"neuquant", many_colours(48, true)}),
    [](const auto& info) { return std::string(info.param.name); });

// The pixel at alpha 1 is written as opaque (10, 20, 30), not as clear. Only the alpha-0 pixel
// takes the transparent entry, index 0.
TEST(GifEncoding, TranslucentPixelsBecomeOpaqueWithTheirColour) {
  const Image image = make_image(2, 1, PixelForm::Rgba8, [](std::uint32_t x, auto, int c) {
    const int pixels[2][4] = {{10, 20, 30, 1}, {200, 100, 50, 0}};
    return pixels[x][c];
  });
  TempDir dir;
  const ReadGif gif = read_gif(saved_gif(dir, image));
  ASSERT_EQ(gif.indices.size(), 2u);
  // The clear entry sorts first; the translucent pixel keeps its exact colour.
  EXPECT_EQ(gif.transparent, 0);
  EXPECT_EQ(gif.table[gif.indices[0]], (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(gif.indices[1], 0);
}

// The 6 × 4 picture has at most 24 colours, so the exact table must let ffmpeg decode every byte
// back unchanged.
TEST(GifEncoding, FfmpegDecodesTheSamePixels) {
  const Image image =
      make_image(6, 4, PixelForm::Rgba8, [](std::uint32_t x, std::uint32_t y, int c) {
        return c == 3 ? 255 : static_cast<int>(((x * 5 + y) * 29 + c * 70) % 256);
      });
  TempDir dir;
  const auto decoded = testing::ffmpeg_rgba(saved_gif(dir, image));
  EXPECT_EQ(decoded, image.pixels);
}

// GIF stores sides in 16 bits, so 65536 is refused. The file exists but is empty, which shows the
// output is opened before the size check fails.
TEST(GifEncoding, SideOver65535FailsAfterOpeningTheOutput) {
  TempDir dir;
  const std::string path = dir.file("wide.gif");
  auto saved = save(make_image(65536, 1, PixelForm::Rgba8, [](auto, auto, int) { return 0; }), path,
                    "gif", 50, {});
  ASSERT_FALSE(saved.ok());
  EXPECT_NE(saved.error().message().find("65535"), std::string::npos);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

}  // namespace
}  // namespace morfanto::native::imaging
