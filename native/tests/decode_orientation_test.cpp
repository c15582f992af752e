// The recorded Exif orientation turns the decoded image upright; an unreadable one is ignored.
#include <gtest/gtest.h>

#include "decode_support.hpp"
#include "imaging/decode.hpp"
#include "imaging/decode/exif.hpp"
#include "imaging/decode/orientation.hpp"

namespace morfanto::native::imaging {
namespace {

using test::Bytes;

// A 3 × 2 image of six labelled pixels
//   a b c
//   d e f
// and, for each orientation, the upright image as the Exif definition describes it.
struct Upright {
  // The orientation value written into the Exif block or handed to apply_orientation, from 1 to 8.
  int orientation;
  // Size of the upright image in labelled pixels: the stored 3 × 2 for orientations 1 to 4, and 2
  // × 3 for orientations 5 to 8, which all include a quarter turn.
  std::uint32_t width, height;
  const char* labels;  // rows from the top
};

// Each labels string is read row by row from the upright image. For orientation 6, a quarter turn
// clockwise of rows "abc" over "def" puts d then a on the top row, then e and b, then f and c,
// which gives "daebfc".
constexpr Upright kUpright[] = {
    {1, 3, 2, "abcdef"},  // as stored
    {2, 3, 2, "cbafed"},  // mirrored left to right
    {3, 3, 2, "fedcba"},  // turned 180°
    {4, 3, 2, "defabc"},  // mirrored top to bottom
    {5, 2, 3, "adbecf"},  // turned 90° clockwise, then mirrored
    {6, 2, 3, "daebfc"},  // turned 90° clockwise
    {7, 2, 3, "fcebda"},  // turned 270° clockwise, then mirrored
    {8, 2, 3, "cfbead"},  // turned 270° clockwise
};

// Names each pixel by the index of the colour it exactly equals, with 'a' for index 0, so an image
// becomes a string that can be compared with Upright::labels. A pixel that matches no colour
// becomes '?', and if colours were equal the last index would win.
std::string labels_of(const Image& image, const std::vector<std::vector<int>>& colours) {
  std::string labels;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const auto pixel = test::pixel_at(image, x, y);
      char label = '?';
      for (std::size_t i = 0; i < colours.size(); ++i) {
        if (pixel == colours[i]) label = static_cast<char>('a' + i);
      }
      labels += label;
    }
  }
  return labels;
}

class EveryOrientation : public testing::TestWithParam<Upright> {};

// Calls apply_orientation directly, without writing a file, on 8-bit grey, 8-bit RGB, 16-bit RGBA
// and float RGBA images. The transform therefore has to move whole pixels of every size, not
// single bytes.
TEST_P(EveryOrientation, TransformOnEveryPixelSize) {
  const Upright& u = GetParam();
  for (const PixelForm form :
       {PixelForm::Grey8, PixelForm::Rgb8, PixelForm::Rgba16, PixelForm::RgbaF32}) {
    // Puts the pixel form into failure messages, since one test runs all four forms.
    SCOPED_TRACE(static_cast<int>(form));
    Image image;
    image.width = 3;
    image.height = 2;
    image.form = form;
    std::vector<std::vector<int>> colours;
    // Byte b of pixel i gets the value i × 31 + b + 1, so the six pixels differ and each can be
    // recognised by exact comparison. With 3 bytes per pixel, for example, pixel 1 holds 32, 33,
    // 34.
    for (int i = 0; i < 6; ++i) {
      std::vector<int> pixel;
      for (std::size_t b = 0; b < image.bytes_per_pixel(); ++b)
        pixel.push_back(static_cast<int>(i * 31 + b + 1));
      colours.push_back(pixel);
      image.pixels.insert(image.pixels.end(), pixel.begin(), pixel.end());
    }
    // Returns a new Image; its width, height and pixel form are checked before its contents.
    const Image turned = decode::apply_orientation(image, u.orientation);
    EXPECT_EQ(turned.width, u.width);
    EXPECT_EQ(turned.height, u.height);
    EXPECT_EQ(turned.form, form);
    EXPECT_EQ(labels_of(turned, colours), u.labels);
  }
}

// The orientation recorded in a PNG eXIf chunk (lossless, so every pixel is checked exactly).
TEST_P(EveryOrientation, PngExifChunk) {
  const Upright& u = GetParam();
  test::ScratchDir dir;
  // Six saturated RGB colours in stored order a to f. PNG is lossless, so labels_of can match them
  // without any tolerance.
  const std::vector<std::vector<int>> colours = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                                 {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  Bytes pixels;
  for (const auto& c : colours) pixels.insert(pixels.end(), c.begin(), c.end());
  // The decoder must find the eXIf chunk both when libpng writes it ahead of the image data and
  // when it writes it after, through png_write_end.
  for (const bool after_pixels : {false, true}) {
    SCOPED_TRACE(after_pixels ? "eXIf after IDAT" : "eXIf before IDAT");
    test::PngOptions options;
    // Even orientations are written little-endian and odd ones big-endian. The JPEG test uses the
    // opposite split, so between the two tests every orientation is read in both byte orders.
    options.exif = test::exif_block(u.orientation, u.orientation % 2 == 0);
    options.exif_after_pixels = after_pixels;
    // Both passes use the same file name, so the second pass replaces the first file.
    const std::string path = dir.file("oriented.png");
    test::write_png(path, 3, 2, pixels, options);
    auto result = decode_with_metadata(path);
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    EXPECT_EQ(result.value().image.width, u.width);
    EXPECT_EQ(result.value().image.height, u.height);
    EXPECT_EQ(labels_of(result.value().image, colours), u.labels);
  }
}

// A JPEG with an APP1 Exif segment. The six pixels are 8 × 8 blocks, so lossy coding keeps each
// block's colour close; the check reads each block's centre.
TEST_P(EveryOrientation, JpegApp1Segment) {
  const Upright& u = GetParam();
  test::ScratchDir dir;
  const std::vector<std::vector<int>> colours = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                                 {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  // Each labelled pixel becomes one 8 × 8 JPEG coding block filled with a single colour, so the
  // stored image is 24 × 16.
  constexpr std::uint32_t kBlock = 8;
  Bytes pixels(3 * kBlock * 2 * kBlock * 3);
  for (std::uint32_t y = 0; y < 2 * kBlock; ++y) {
    for (std::uint32_t x = 0; x < 3 * kBlock; ++x) {
      // The colour index is the block row × 3 plus the block column. Pixel (17, 9) is in block row
      // 1, column 2, so it gets colour 5, which is f.
      const auto& c = colours[(y / kBlock) * 3 + x / kBlock];
      std::copy(c.begin(), c.end(), pixels.begin() + (y * 3 * kBlock + x) * 3);
    }
  }
  // 0xe1 is the APP1 marker. The Exif block follows the six-byte "Exif" header, and the whole
  // segment goes right after SOI.
  const Bytes jpeg = test::with_segments(
      test::encode_jpeg(3 * kBlock, 2 * kBlock, 3, pixels),
      {{0xe1, test::with_exif_header(test::exif_block(u.orientation, u.orientation % 2 == 1))}});
  const std::string path = dir.file("oriented.jpg");
  test::write_file(path, jpeg);
  auto result = decode_with_metadata(path);
  ASSERT_TRUE(result.ok()) << result.error().full_text();
  const Image& image = result.value().image;
  // Quarter turns swap the block counts, so orientations 5 to 8 must decode to 16 × 24.
  ASSERT_EQ(image.width, u.width * kBlock);
  ASSERT_EQ(image.height, u.height * kBlock);
  std::string labels;
  for (std::uint32_t by = 0; by < u.height; ++by) {
    for (std::uint32_t bx = 0; bx < u.width; ++bx) {
      // Reads the centre of each upright block, 4 pixels in from its corner, away from the edges
      // where lossy coding mixes neighbouring colours.
      const auto pixel = test::pixel_at(image, bx * kBlock + kBlock / 2, by * kBlock + kBlock / 2);
      char label = '?';
      for (std::size_t i = 0; i < colours.size(); ++i) {
        int worst = 0;
        // A colour matches when no channel is more than 8 off. Any two of these colours differ by
        // 255 in at least one channel, so at most one can match.
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(pixel[c] - colours[i][c]));
        if (worst <= 8) label = static_cast<char>('a' + i);
      }
      labels += label;
    }
  }
  EXPECT_EQ(labels, u.labels);
}

// Names each instance by its orientation number, so a failure shows up as, for example,
// .../PngExifChunk/6.
INSTANTIATE_TEST_SUITE_P(Exif, EveryOrientation, testing::ValuesIn(kUpright),
                         [](const auto& info) { return std::to_string(info.param.orientation); });

// Orientation 6 recorded by the other containers: the TIFF tag and the WebP EXIF chunk.
TEST(OrientationSources, TiffTagAndWebPChunk) {
  test::ScratchDir dir;
  // An RGBA pattern of 3 × 2 pixels at 4 bytes each. Stored pixel d (column 0, row 1) is pixel
  // index 3, which is bytes 12 to 15.
  const Bytes pixels = test::pattern(3, 2, 4);
  // Shared check for orientation 6: the decoded image must be 2 × 3, with the quarter turn applied
  // to its pixels.
  const auto expect_quarter_turn = [&](const std::string& path) {
    auto result = decode_with_metadata(path);
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    const Image& image = result.value().image;
    ASSERT_EQ(image.width, 2u);
    ASSERT_EQ(image.height, 3u);
    // Upright top-left is the stored bottom-left pixel (d); top-right the stored top-left (a).
    EXPECT_EQ(test::pixel_at(image, 0, 0),
              std::vector<int>(pixels.begin() + 12, pixels.begin() + 16));
    EXPECT_EQ(test::pixel_at(image, 1, 0), std::vector<int>(pixels.begin(), pixels.begin() + 4));
  };

  test::TiffOptions tiff;
  // An RGB TIFF with four samples makes write_tiff mark the fourth as unassociated alpha, so the
  // TIFF holds the same RGBA bytes as the WebP.
  tiff.samples = 4;
  tiff.orientation = 6;
  test::write_tiff(dir.file("turned.tif"), 3, 2, pixels, tiff);
  expect_quarter_turn(dir.file("turned.tif"));

  // The WebP EXIF chunk is tried both bare and with the "Exif" prefix that JPEG APP1 uses; the
  // decoder must read both.
  for (const bool with_header : {false, true}) {
    const Bytes exif =
        with_header ? test::with_exif_header(test::exif_block(6)) : test::exif_block(6);
    test::write_file(
        dir.file("turned.webp"),
        test::webp_with_chunks(test::encode_webp(3, 2, pixels, true, true), std::nullopt, exif));
    expect_quarter_turn(dir.file("turned.webp"));
  }
}

// Garbled Exif blocks: none may turn the image or fail the decoding.
std::vector<std::pair<const char*, Bytes>> garbled_blocks() {
  std::vector<std::pair<const char*, Bytes>> blocks;
  auto add = [&](const char* name, Bytes block) { blocks.emplace_back(name, std::move(block)); };
  // Every case starts from this little-endian block. Its layout is: header at 0–7, entry count at
  // 8–9, Make entry at 10–21, and Orientation entry at 22–33, with the type at 24 and the low byte
  // of the value at 30.
  Bytes valid = test::exif_block(6);
  add("empty", {});
  // Has a byte order and a magic number, but no offset to the first directory.
  add("header only", {'I', 'I', 42, 0});
  Bytes bad_order = valid;
  bad_order[0] = 'X';
  add("unknown byte order", bad_order);
  Bytes bad_magic = valid;
  // In little-endian order byte 2 is the low byte of the magic number, so 42 becomes 43.
  bad_magic[2] = 43;
  add("wrong magic number", bad_magic);
  Bytes far_directory = valid;
  // Sets the directory offset to 0xffffffff, far beyond the 38-byte block.
  far_directory[4] = far_directory[5] = far_directory[6] = far_directory[7] = 0xff;
  add("directory beyond the end", far_directory);
  Bytes many_entries(valid.begin(), valid.begin() + 22);  // only the first entry is left
  // A count of 0xffff claims 65535 entries of 12 bytes each, far more than 22 bytes can hold.
  many_entries[8] = many_entries[9] = 0xff;
  add("entry count beyond the end", many_entries);
  // At 28 bytes the block ends inside the Orientation entry's count field, before its value.
  Bytes truncated(valid.begin(), valid.begin() + 28);
  add("cut inside the orientation entry", truncated);
  Bytes zero = valid;
  zero[30] = 0;
  add("orientation 0", zero);
  Bytes nine = valid;
  nine[30] = 9;
  add("orientation 9", nine);
  Bytes wrong_type = valid;
  wrong_type[24] = 4;  // LONG instead of SHORT
  add("orientation of the wrong type", wrong_type);
  Bytes noise(300);
  // Pseudo-random bytes after a big-endian "MM" header with magic number 42. The directory offset
  // and everything after it are noise.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 193 + 7);
  noise[0] = noise[1] = 'M';
  noise[2] = 0, noise[3] = 42;
  add("noise after a valid header", noise);
  return blocks;
}

TEST(GarbledExif, ReaderFindsNoOrientation) {
  // Checks that the unchanged blocks read as 6, and as 3 when big-endian, so each garbled case
  // fails only because of its own change.
  ASSERT_EQ(decode::exif_orientation(test::exif_block(6)), 6);  // the block the cases start from
  ASSERT_EQ(decode::exif_orientation(test::exif_block(3, false)), 3);
  for (const auto& [name, block] : garbled_blocks()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(decode::exif_orientation(block), std::nullopt);
    // The reader must also reject each case when it sits behind the six-byte "Exif" prefix.
    EXPECT_EQ(decode::exif_orientation(test::with_exif_header(block)), std::nullopt);
  }
}

TEST(GarbledExif, JpegDecodesUnturnedWithoutError) {
  test::ScratchDir dir;
  // A 24 × 8 RGB image; its width and height differ, so any quarter turn would show in the
  // dimensions.
  const Bytes pixels = test::pattern(24, 8, 3);
  const Bytes plain = test::encode_jpeg(24, 8, 3, pixels);
  for (const auto& [name, block] : garbled_blocks()) {
    SCOPED_TRACE(name);
    const std::string path = dir.file("garbled.jpg");
    // Each case goes into an APP1 segment behind the "Exif" prefix. For the "empty" case the
    // prefix is the whole payload.
    test::write_file(path, test::with_segments(plain, {{0xe1, test::with_exif_header(block)}}));
    auto result = decode_with_metadata(path);
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    // A width of 24 and height of 8 show that no quarter turn was applied despite the damaged
    // block.
    EXPECT_EQ(result.value().image.width, 24u);
    EXPECT_EQ(result.value().image.height, 8u);
  }
}

}  // namespace
}  // namespace morfanto::native::imaging
