// Each decodable format comes back with its size, its stored pixel form and its pixels.
#include <gtest/gtest.h>

#include "decode_support.hpp"
#include "imaging/decode.hpp"

namespace morfanto::native::imaging {
namespace {

using test::Bytes;

// What one decode should produce: the size, the pixel form and the exact bytes in that form's
// layout. With the default tolerance of 0 the bytes must match exactly.
struct Expected {
  std::uint32_t width, height;
  PixelForm form;
  Bytes pixels;
  int tolerance = 0;  // largest allowed difference per sample (lossy formats)
};

// Passes only if every part of the decoded image matches. The first ASSERT stops the check before
// value() is read from a failed result, and prints the decoder's error text. The size check is
// also an ASSERT, so buffers of different lengths are never compared sample by sample.
void expect_image(const Result<DecodedImage>& result, const Expected& expected) {
  ASSERT_TRUE(result.ok()) << result.error().full_text();
  const Image& image = result.value().image;
  EXPECT_EQ(image.width, expected.width);
  EXPECT_EQ(image.height, expected.height);
  EXPECT_EQ(image.form, expected.form);
  ASSERT_EQ(image.pixels.size(), expected.pixels.size());
  // Tolerance 0 means byte-for-byte equality. Otherwise only the largest per-sample difference is
  // bounded: with tolerance 3, a decoded 43 where 40 was written still passes.
  if (expected.tolerance == 0) {
    EXPECT_EQ(image.pixels, expected.pixels);
  } else {
    EXPECT_LE(test::max_difference(image.pixels, expected.pixels), expected.tolerance);
  }
}

// --- PNG ---

struct PngCase {
  // colour_type and bit_depth go straight to the PNG writer. channels is the number of samples per
  // pixel in the written pattern. form is the PixelForm the decoder must report, and interlaced
  // selects the interlaced layout.
  const char* name;
  int colour_type, bit_depth, channels;
  PixelForm form;
  bool interlaced;
};

class PngForms : public testing::TestWithParam<PngCase> {};

// Writes a PNG in the case's own layout and expects the same form and identical pixels back, with
// no conversion between depths or channel counts.
TEST_P(PngForms, DecodeAsStored) {
  const PngCase& c = GetParam();
  test::ScratchDir dir;
  const std::uint32_t width = 9, height = 7;  // odd sides cover every interlace pass
  // 16-bit cases take their samples from pattern16, all other cases from pattern, each with
  // channels samples per pixel.
  const Bytes pixels = c.bit_depth == 16 ? test::pattern16(width, height, c.channels)
                                         : test::pattern(width, height, c.channels);
  test::PngOptions options;
  options.colour_type = c.colour_type;
  options.bit_depth = c.bit_depth;
  options.interlaced = c.interlaced;
  const std::string path = dir.file("image.png");
  test::write_png(path, width, height, pixels, options);
  // No tolerance is given, so PNG round trips must be exact.
  expect_image(decode_with_metadata(path), {width, height, c.form, pixels});
}

// Each case pairs a PNG colour type and depth with the PixelForm it must keep. The case name
// becomes the test name through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Png, PngForms,
    testing::Values(
        PngCase{"Grey8", PNG_COLOR_TYPE_GRAY, 8, 1, PixelForm::Grey8, false},
        PngCase{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, PixelForm::GreyAlpha8, false},
        PngCase{"Rgb8", PNG_COLOR_TYPE_RGB, 8, 3, PixelForm::Rgb8, false},
        PngCase{"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, PixelForm::Rgba8, false},
        PngCase{"Rgb8Interlaced", PNG_COLOR_TYPE_RGB, 8, 3, PixelForm::Rgb8, true},
        PngCase{"Grey16", PNG_COLOR_TYPE_GRAY, 16, 1, PixelForm::Grey16, false},
        PngCase{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, PixelForm::GreyAlpha16, false},
        PngCase{"Rgb16", PNG_COLOR_TYPE_RGB, 16, 3, PixelForm::Rgb16, false},
        PngCase{"Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, PixelForm::Rgba16, false},
        PngCase{"Rgba16Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, PixelForm::Rgba16, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The indices 2, 0, 1 pick green, the first entry and the second entry. Entry 0 gets alpha 0 and
// entry 1 gets alpha 128 from palette_alpha. Entry 2 lies past the end of that list, so it decodes
// with alpha 255, which gives the expected sequence 0,255,0,255 then 10,20,30,0 then
// 200,100,50,128.
TEST(PngDecoding, PaletteWithTransparencyBecomesRgba) {
  test::ScratchDir dir;
  test::PngOptions options;
  options.colour_type = PNG_COLOR_TYPE_PALETTE;
  options.palette = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}};
  options.palette_alpha = {0, 128};  // the third entry stays opaque
  const std::string path = dir.file("palette.png");
  test::write_png(path, 3, 1, {2, 0, 1}, options);
  expect_image(decode_with_metadata(path),
               {3, 1, PixelForm::Rgba8, {0, 255, 0, 255, 10, 20, 30, 0, 200, 100, 50, 128}});
}

// The one byte packs four 2-bit samples with the first pixel in the high bits. Each sample expands
// by a factor of 85 (255 / 3), so 0, 1, 2, 3 become 0, 85, 170, 255.
TEST(PngDecoding, LowBitGreyExpandsToEightBits) {
  test::ScratchDir dir;
  test::PngOptions options;
  options.colour_type = PNG_COLOR_TYPE_GRAY;
  options.bit_depth = 2;
  const std::string path = dir.file("grey2.png");
  test::write_png(path, 4, 1, {0b00011011}, options);  // samples 0, 1, 2, 3
  expect_image(decode_with_metadata(path), {4, 1, PixelForm::Grey8, {0, 85, 170, 255}});
}

// A grey image with a transparent colour gains an alpha channel. The grey value 7 matches the
// transparent colour and gets alpha 0, while 9 stays opaque at 255.
TEST(PngDecoding, TransparentColourGivesGreyAlpha) {
  test::ScratchDir dir;
  test::PngOptions options;
  options.colour_type = PNG_COLOR_TYPE_GRAY;
  options.transparent_colour = png_color_16{0, 0, 0, 0, 7};
  const std::string path = dir.file("grey-trns.png");
  test::write_png(path, 2, 1, {7, 9}, options);
  expect_image(decode_with_metadata(path), {2, 1, PixelForm::GreyAlpha8, {7, 0, 9, 255}});
}

// --- JPEG ---

TEST(JpegDecoding, GreyAndRgb) {
  test::ScratchDir dir;
  for (const int components : {1, 3}) {
    SCOPED_TRACE(components);
    // A 16 × 8 image with one sample per component.
    Bytes pixels(16 * 8 * static_cast<std::size_t>(components));
    // Every pixel carries the same colour: grey 40, or RGB 40, 100, 160 (40 + channel × 60). A
    // flat colour survives lossy coding within the tolerance of 3 used below.
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<std::uint8_t>(40 + (i % components) * 60);
    const std::string path = dir.file("image.jpeg");
    test::write_file(path, test::encode_jpeg(16, 8, components, pixels));
    expect_image(decode_with_metadata(path),
                 {16, 8, components == 1 ? PixelForm::Grey8 : PixelForm::Rgb8, pixels, 3});
  }
}

TEST(JpegDecoding, AdobeCmykBecomesRgb) {
  test::ScratchDir dir;
  // Adobe files store inverted inks: red is C=0 M=1 Y=1 K=0, stored as 255, 0, 0, 255.
  Bytes cmyk;
  for (int i = 0; i < 64; ++i) cmyk.insert(cmyk.end(), {255, 0, 0, 255});
  const std::string path = dir.file("cmyk.jpg");
  // JCS_CMYK makes the encoder store four-component CMYK, so the decoder has to convert it to
  // three-channel RGB.
  test::write_file(path, test::encode_jpeg(8, 8, 4, cmyk, JCS_CMYK));
  Bytes red;
  // The 8 × 8 expected image is pure red, checked within 3 per sample.
  for (int i = 0; i < 64; ++i) red.insert(red.end(), {255, 0, 0});
  expect_image(decode_with_metadata(path), {8, 8, PixelForm::Rgb8, red, 3});
}

// --- GIF ---

TEST(GifDecoding, FirstFrameOnTheScreenWithTransparency) {
  test::ScratchDir dir;
  // The palette indices are 0 black, 1 red, 2 green and 3 blue.
  const std::vector<GifColorType> colours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    // A 2 × 10 frame at (1, 0) on a 4 × 10 screen; index 0 transparent. Ten rows cover every
    // interlace pass.
    test::GifFrame first{1, 0, 2, 10, interlaced, {}, 0};
    // In each row the frame's left pixel (screen column 1) takes index y % 4, and its right pixel
    // (screen column 2) is always index 3, blue.
    for (int y = 0; y < 10; ++y)
      first.indices.insert(first.indices.end(), {static_cast<GifByteType>(y % 4), 3});
    // The second frame covers the whole screen in opaque red. Any red outside the rows where the
    // first frame uses index 1 would show that the decoder went past the first frame.
    test::GifFrame second{
        0, 0, 4, 10, false, std::vector<GifByteType>(40, 1), NO_TRANSPARENT_COLOR};
    const std::string path = dir.file("image.gif");
    test::write_gif(path, 4, 10, colours, {first, second});

    // The expected screen starts with every RGBA byte at 0. Columns 0 and 3 lie outside the first
    // frame and stay that way.
    Bytes expected(4 * 10 * 4, 0);
    for (int y = 0; y < 10; ++y) {
      const int index = y % 4;
      // Index 0 is the transparent one, so rows with y % 4 == 0 leave column 1 at zero. For y = 1,
      // red is written at byte (1 × 4 + 1) × 4 = 20.
      if (index != 0) {
        std::copy_n(std::array<std::uint8_t, 4>{colours[index].Red, colours[index].Green,
                                                colours[index].Blue, 255}
                        .begin(),
                    4, expected.begin() + (y * 4 + 1) * 4);
      }
      // Column 2 of every row is opaque blue from index 3.
      std::copy_n(std::array<std::uint8_t, 4>{0, 0, 255, 255}.begin(), 4,
                  expected.begin() + (y * 4 + 2) * 4);
    }
    expect_image(decode_with_metadata(path), {4, 10, PixelForm::Rgba8, expected});
  }
}

// --- WebP ---

TEST(WebPDecoding, LosslessAndLossyWithAndWithoutAlpha) {
  test::ScratchDir dir;
  struct Case {
    bool alpha, lossless;
    int tolerance;
  };
  // Lossless cases must round-trip exactly. Lossy cases allow 40 per sample.
  for (const Case c :
       {Case{true, true, 0}, Case{false, true, 0}, Case{true, false, 40}, Case{false, false, 40}}) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " lossless " << c.lossless);
    const int channels = c.alpha ? 4 : 3;
    Bytes pixels(12 * 10 * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // Smooth colours for the lossy coder, a stepped alpha it keeps exactly.
      const std::size_t channel = i % channels, pixel = i / channels;
      // pixel % 12 is the column, since the width is 12. Columns 0–5 get alpha 255 and columns
      // 6–11 get alpha 60. Colour channel c is 50 + 50c + column, so green in column 3 is 103.
      pixels[i] = channel == 3 ? (pixel % 12 < 6 ? 255 : 60)
                               : static_cast<std::uint8_t>(50 + channel * 50 + pixel % 12);
    }
    const std::string path = dir.file("image.webp");
    test::write_file(path, test::encode_webp(12, 10, pixels, c.alpha, c.lossless));
    // An alpha channel must come back as Rgba8, and no alpha as Rgb8.
    expect_image(decode_with_metadata(path),
                 {12, 10, c.alpha ? PixelForm::Rgba8 : PixelForm::Rgb8, pixels, c.tolerance});
  }
}

TEST(WebPDecoding, AnimationGivesItsFirstFrame) {
  test::ScratchDir dir;
  // The two frames come from different pattern seeds (1 and 2), so returning the second frame
  // would not match.
  const Bytes first = test::pattern(6, 4, 4, 1);
  Bytes opaque_first = first;
  // Sets every fourth byte, the alpha, to 255. A fully opaque first frame shows its own pixels on
  // the canvas whatever it is blended onto.
  for (std::size_t i = 3; i < opaque_first.size(); i += 4) opaque_first[i] = 255;
  const Bytes second = test::pattern(6, 4, 4, 2);
  const std::string path = dir.file("animated.webp");
  test::write_file(path, test::webp_animation(6, 4, {opaque_first, second}));
  expect_image(decode_with_metadata(path), {6, 4, PixelForm::Rgba8, opaque_first});
}

// An animation whose first frame covers only part of the canvas: the rest stays transparent.
TEST(WebPDecoding, FirstFrameSitsAtItsOffsetOnATransparentCanvas) {
  test::ScratchDir dir;
  const Bytes frame_pixels = test::pattern(4, 2, 4, 3);
  // The frame is encoded lossless with alpha, so its pixels can be compared exactly once placed.
  const Bytes frame = test::encode_webp(4, 2, frame_pixels, true, true);
  WebPMux* mux = WebPMuxNew();
  WebPMuxFrameInfo info{};
  info.bitstream = {frame.data(), frame.size()};
  info.x_offset = 2;
  info.y_offset = 2;
  info.duration = 100;
  info.id = WEBP_CHUNK_ANMF;
  info.dispose_method = WEBP_MUX_DISPOSE_NONE;
  info.blend_method = WEBP_MUX_BLEND;
  // With copy_data set to 1, the mux keeps its own copy of the frame bytes.
  ASSERT_EQ(WebPMuxPushFrame(mux, &info, 1), WEBP_MUX_OK);
  ASSERT_EQ(WebPMuxPushFrame(mux, &info, 1), WEBP_MUX_OK);  // a second frame makes it animated
  // The 8 × 6 canvas is larger than the 4 × 2 frame, so most of it is never drawn.
  ASSERT_EQ(WebPMuxSetCanvasSize(mux, 8, 6), WEBP_MUX_OK);
  const WebPMuxAnimParams looping{0xffffffff, 0};  // an opaque white background, ignored
  ASSERT_EQ(WebPMuxSetAnimationParams(mux, &looping), WEBP_MUX_OK);
  WebPData assembled{};
  ASSERT_EQ(WebPMuxAssemble(mux, &assembled), WEBP_MUX_OK);
  test::write_file(dir.file("offset.webp"),
                   Bytes(assembled.bytes, assembled.bytes + assembled.size));
  // The assembled bytes and the mux are released only after the file has been written from them.
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);

  // Every pixel outside the frame is expected as transparent black: all four bytes 0.
  Bytes expected(8 * 6 * 4, 0);
  for (std::size_t y = 0; y < 2; ++y) {
    // Copies each 16-byte frame row to canvas row 2 + y, starting at column 2. For y = 0 the
    // destination is byte (2 × 8 + 2) × 4 = 72.
    std::memcpy(expected.data() + ((2 + y) * 8 + 2) * 4, frame_pixels.data() + y * 4 * 4, 4 * 4);
  }
  expect_image(decode_with_metadata(dir.file("offset.webp")), {8, 6, PixelForm::Rgba8, expected});
}

// --- TIFF ---

struct TiffDecodeCase {
  const char* name;
  test::TiffOptions options;
  PixelForm form;
};

class TiffForms : public testing::TestWithParam<TiffDecodeCase> {};

TEST_P(TiffForms, DecodeAsStored) {
  const TiffDecodeCase& c = GetParam();
  test::ScratchDir dir;
  const std::uint32_t width = 37, height = 21;  // partial tiles and strips at the edges
  const int channels = c.options.samples;
  Bytes pixels;
  // Float cases need 32-bit IEEE samples rather than integer patterns.
  if (c.options.sample_format == SAMPLEFORMAT_IEEEFP) {
    for (int i = 0; i < static_cast<int>(width * height) * channels; ++i) {
      // The values run from -3.5 upward in steps of 1/7; i = 49 gives 3.5. Each one is appended as
      // its four bytes in host order.
      const float value = static_cast<float>(i) / 7.0f - 3.5f;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
      pixels.insert(pixels.end(), bytes, bytes + 4);
    }
  } else {
    // 16-bit cases take their samples from pattern16 and 8-bit cases from pattern, with channels
    // samples per pixel.
    pixels = c.options.bits == 16 ? test::pattern16(width, height, channels)
                                  : test::pattern(width, height, channels);
  }
  const std::string path = dir.file("image.tif");
  test::write_tiff(path, width, height, pixels, c.options);
  expect_image(decode_with_metadata(path), {width, height, c.form, pixels});
}

// Builds TiffOptions with only the photometric interpretation, sample count and bit depth set.
// Every other field keeps its default.
test::TiffOptions tiff(std::uint16_t photometric, std::uint16_t samples, std::uint16_t bits) {
  test::TiffOptions o;
  o.photometric = photometric;
  o.samples = samples;
  o.bits = bits;
  return o;
}

// Takes the options by value, applies one change and returns the copy. This lets a lambda without
// captures (converted to a function pointer) tweak one field inside the case list.
test::TiffOptions with(test::TiffOptions o, void (*change)(test::TiffOptions&)) {
  change(o);
  return o;
}

// Covers each sample layout plus LZW and deflate compression, separate planes, tiles, and tiles
// with planes. Every case expects the stored form back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Tiff, TiffForms,
    testing::Values(
        TiffDecodeCase{"Grey8", tiff(PHOTOMETRIC_MINISBLACK, 1, 8), PixelForm::Grey8},
        TiffDecodeCase{"GreyAlpha8", tiff(PHOTOMETRIC_MINISBLACK, 2, 8), PixelForm::GreyAlpha8},
        TiffDecodeCase{"Rgb8", tiff(PHOTOMETRIC_RGB, 3, 8), PixelForm::Rgb8},
        TiffDecodeCase{"Rgba8", tiff(PHOTOMETRIC_RGB, 4, 8), PixelForm::Rgba8},
        TiffDecodeCase{"Grey16", tiff(PHOTOMETRIC_MINISBLACK, 1, 16), PixelForm::Grey16},
        TiffDecodeCase{"Rgb16", tiff(PHOTOMETRIC_RGB, 3, 16), PixelForm::Rgb16},
        TiffDecodeCase{"Rgba16", tiff(PHOTOMETRIC_RGB, 4, 16), PixelForm::Rgba16},
        TiffDecodeCase{"RgbFloat",
                       with(tiff(PHOTOMETRIC_RGB, 3, 32),
                            [](auto& o) { o.sample_format = SAMPLEFORMAT_IEEEFP; }),
                       PixelForm::RgbF32},
        TiffDecodeCase{"RgbaFloat",
                       with(tiff(PHOTOMETRIC_RGB, 4, 32),
                            [](auto& o) { o.sample_format = SAMPLEFORMAT_IEEEFP; }),
                       PixelForm::RgbaF32},
        TiffDecodeCase{
            "Rgb8Lzw",
            with(tiff(PHOTOMETRIC_RGB, 3, 8), [](auto& o) { o.compression = COMPRESSION_LZW; }),
            PixelForm::Rgb8},
        TiffDecodeCase{"Rgb16Deflate",
                       with(tiff(PHOTOMETRIC_RGB, 3, 16),
                            [](auto& o) { o.compression = COMPRESSION_ADOBE_DEFLATE; }),
                       PixelForm::Rgb16},
        TiffDecodeCase{
            "Rgba8Planes",
            with(tiff(PHOTOMETRIC_RGB, 4, 8), [](auto& o) { o.planar = PLANARCONFIG_SEPARATE; }),
            PixelForm::Rgba8},
        TiffDecodeCase{"Rgb16Tiled",
                       with(tiff(PHOTOMETRIC_RGB, 3, 16), [](auto& o) { o.tile = 16; }),
                       PixelForm::Rgb16},
        TiffDecodeCase{"Rgb8TiledPlanes",
                       with(tiff(PHOTOMETRIC_RGB, 3, 8),
                            [](auto& o) {
                              o.tile = 16;
                              o.planar = PLANARCONFIG_SEPARATE;
                            }),
                       PixelForm::Rgb8}),
    [](const auto& info) { return std::string(info.param.name); });

// Layouts read through libtiff's RGBA reader come in bands of rows; every row lands in its place,
// from strips and from tiles. Inks without black: each colour is 255 less its ink.
TEST(TiffDecoding, RgbaReaderKeepsEveryRowOfATallImage) {
  test::ScratchDir dir;
  const std::uint32_t width = 19, height = 150;
  Bytes inks = test::pattern(width, height, 4);
  Bytes expected;
  for (std::size_t i = 0; i < inks.size(); i += 4) {
    // Setting the fourth ink (black) to 0 makes each expected colour simply 255 minus the first
    // three inks.
    inks[i + 3] = 0;
    expected.insert(expected.end(), {static_cast<std::uint8_t>(255 - inks[i]),
                                     static_cast<std::uint8_t>(255 - inks[i + 1]),
                                     static_cast<std::uint8_t>(255 - inks[i + 2])});
  }
  // A tile size of 0 writes strips, and 16 writes 16-pixel tiles. Both must decode to the same 150
  // rows.
  for (const std::uint32_t tile : {0u, 16u}) {
    SCOPED_TRACE(tile == 0 ? "strips" : "tiles");
    test::TiffOptions o = tiff(PHOTOMETRIC_SEPARATED, 4, 8);
    o.tile = tile;
    const std::string path = dir.file("tall.tif");
    test::write_tiff(path, width, height, inks, o);
    expect_image(decode_with_metadata(path), {width, height, PixelForm::Rgb8, expected});
  }
}

TEST(TiffDecoding, PaletteBecomesRgb) {
  test::ScratchDir dir;
  test::TiffOptions o = tiff(PHOTOMETRIC_PALETTE, 1, 8);
  // The colour map holds 256 red values, then 256 green, then 256 blue, each 16 bits wide.
  o.palette.assign(3 * 256, 0);
  o.palette[1] = 0xffff;        // entry 1: red
  o.palette[256 + 2] = 0x8080;  // entry 2: half green
  o.palette[512 + 3] = 0x1010;  // entry 3: a little blue
  const std::string path = dir.file("palette.tif");
  // The four pixels use entries 0 to 3. Entry 0 is all zero, so it decodes to black.
  test::write_tiff(path, 4, 1, {0, 1, 2, 3}, o);
  // Only the high byte of each 16-bit map value is kept: 0xffff → 255, 0x8080 → 128 and 0x1010 →
  // 16.
  expect_image(decode_with_metadata(path),
               {4, 1, PixelForm::Rgb8, {0, 0, 0, 255, 0, 0, 0, 128, 0, 0, 0, 16}});
}

// --- BMP and ICO, written by ImageMagick ---

class ImageMagickFixture : public testing::Test {
 protected:
  // Writes raw RGB or RGBA pixels through convert with the given options and output.
  void convert_raw(const Bytes& pixels, std::uint32_t width, std::uint32_t height, bool alpha,
                   const std::vector<std::string>& options, const std::string& output) {
    // The file extension and the rgb: or rgba: prefix tell convert how many channels the raw bytes
    // hold. Each call overwrites the same input file in the scratch directory.
    const std::string raw = dir_.file(alpha ? "in.rgba" : "in.rgb");
    test::write_file(raw, pixels);
    // For example: convert -size 13x5 -depth 8 rgb:<dir>/in.rgb, followed by the options and the
    // output.
    std::vector<std::string> command = {
        "convert", "-size", std::to_string(width) + "x" + std::to_string(height),
        "-depth",  "8",     (alpha ? "rgba:" : "rgb:") + raw};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(output);
    ASSERT_EQ(test::run(command), 0);
  }
  // Every file of one test lives in this directory.
  test::ScratchDir dir_;
};

using BmpDecoding = ImageMagickFixture;

TEST_F(BmpDecoding, EveryCommonLayout) {
  const std::uint32_t width = 13, height = 5;  // rows need padding at every bit depth
  Bytes truecolour = test::pattern(width, height, 3);
  // At most 16 colours, so that the palette layouts keep them all.
  Bytes sixteen(width * height * 3);
  for (std::size_t p = 0; p < width * height; ++p) {
    const std::uint8_t v = static_cast<std::uint8_t>((p % 16) * 17);
    sixteen[p * 3] = v, sixteen[p * 3 + 1] = static_cast<std::uint8_t>(255 - v),
                sixteen[p * 3 + 2] = static_cast<std::uint8_t>(p % 2 * 200);
  }
  // 40 colours: more than a 4-bit palette holds.
  Bytes forty(width * height * 3);
  // With only 65 pixels there are at most 65 colours. That is more than 16 but within the 256 of
  // an 8-bit palette.
  for (std::size_t p = 0; p < width * height; ++p) {
    forty[p * 3] = static_cast<std::uint8_t>(p % 40 * 6), forty[p * 3 + 1] = 7,
              forty[p * 3 + 2] = static_cast<std::uint8_t>(p % 3 * 90);
  }
  Bytes two(width * height * 3);
  // Every pixel is either all 0 or all 255, so a 1-bit image keeps it exactly.
  for (std::size_t p = 0; p < width * height; ++p)
    std::fill_n(two.begin() + p * 3, 3, (p * 7 % 3) ? 255 : 0);
  // Colours exact in 5 bits per channel.
  Bytes five_bit(width * height * 3);
  // Only 0 and 255 appear, and both survive reduction to 5 or 6 bits per channel unchanged.
  for (std::size_t i = 0; i < five_bit.size(); ++i) five_bit[i] = (i * 5 % 7 < 3) ? 0 : 255;

  // pixels is a reference to one of the buffers above, which outlive the loop.
  struct Case {
    const char* name;
    const Bytes& pixels;
    std::vector<std::string> options;
    std::string output;
  };
  // Each output is written as format:filename. The prefix picks the BMP variant convert writes.
  const std::vector<Case> cases = {
      {"24-bit", truecolour, {"-type", "TrueColor"}, "bmp3:a.bmp"},
      {"24-bit OS/2 header", truecolour, {"-type", "TrueColor"}, "bmp2:b.bmp"},
      {"8-bit palette", forty, {"-type", "Palette"}, "bmp3:c.bmp"},
      {"4-bit palette", sixteen, {"-type", "Palette"}, "bmp3:d.bmp"},
      {"8-bit run length", sixteen, {"-type", "Palette", "-compress", "RLE"}, "bmp3:e.bmp"},
      {"1-bit", two, {"-type", "Bilevel"}, "bmp3:f.bmp"},
      {"16-bit bit fields", five_bit, {"-define", "bmp:subtype=RGB565"}, "bmp:g.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Splits "bmp3:a.bmp" into the prefix "bmp3:" and the file name, then gives convert the prefix
    // joined to the full scratch path.
    const std::string output = dir_.file(c.output.substr(c.output.find(':') + 1));
    convert_raw(c.pixels, width, height, false, c.options,
                c.output.substr(0, c.output.find(':') + 1) + output);
    // Every variant must decode to the same exact Rgb8 pixels that went in.
    expect_image(decode_with_metadata(output), {width, height, PixelForm::Rgb8, c.pixels});
  }
}

TEST_F(BmpDecoding, ThirtyTwoBitWithAlpha) {
  const Bytes pixels = test::pattern(7, 3, 4);
  const std::string output = dir_.file("alpha.bmp");
  // With alpha input and no options, convert writes a 32-bit BMP. Its alpha must come back, giving
  // Rgba8.
  convert_raw(pixels, 7, 3, true, {}, "bmp:" + output);
  expect_image(decode_with_metadata(output), {7, 3, PixelForm::Rgba8, pixels});
}

// RLE4 with every escape: a run, end of line, a delta that skips pixels (left black), a literal
// stretch of odd length (padded) and end of bitmap.
TEST(BmpRunLength, FourBitRunsWithEscapes) {
  test::ScratchDir dir;
  Bytes bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 70, 0, 0, 0, 40, 0, 0, 0,
               4,   0,   0, 0, 3, 0, 0, 0, 1, 0, 4,  0, 2, 0, 0,  0, 0, 0,
               0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 4,  0, 0, 0, 0,  0, 0, 0};
  bmp.insert(bmp.end(),
             {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0});  // black, red, green, blue
  bmp.insert(bmp.end(), {4, 0x12, 0, 0,     // bottom row: red green red green; end of line
                         0, 2, 1, 1,        // delta right 1, up 1 (top row, x 1 untouched below)
                         0, 3, 0x32, 0x10,  // literal blue green red (padded to 2 bytes)
                         0, 1});            // end of bitmap
  const std::string path = dir.file("rle4.bmp");
  test::write_file(path, bmp);
  // The palette order is black, red, green, blue, so index 1 is red, 2 green and 3 blue.
  const Bytes k = {0, 0, 0}, r = {255, 0, 0}, g = {0, 255, 0}, b = {0, 0, 255};
  Bytes expected;
  // Top row first. The delta leaves the top row's x 0 black, and the literal fills x 1–3 with
  // blue, green, red. The middle row is skipped entirely and stays black. The bottom row comes
  // from the run.
  for (const Bytes* p : {&k, &b, &g, &r, &k, &k, &k, &k, &r, &g, &r, &g})
    expected.insert(expected.end(), p->begin(), p->end());
  expect_image(decode_with_metadata(path), {4, 3, PixelForm::Rgb8, expected});
}

TEST(BmpTopDown, RowsStoredFromTheTop) {
  test::ScratchDir dir;
  // 2 × 2, 24 bits, negative height; rows padded to 8 bytes.
  Bytes bmp = {'B', 'M', 70, 0, 0,    0,    0,    0,    0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
               2,   0,   0,  0, 0xfe, 0xff, 0xff, 0xff, 1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
               0,   0,   0,  0, 0,    0,    0,    0,    0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
  // Two 3-byte BGR pixels plus 2 padding bytes make each 8-byte row. Because the rows are stored
  // top first, the first row here is the top of the image.
  bmp.insert(bmp.end(), {3, 2, 1, 6, 5, 4, 0, 0, 9, 8, 7, 12, 11, 10, 0, 0});  // BGR
  const std::string path = dir.file("topdown.bmp");
  test::write_file(path, bmp);
  // The pixels come back in stored order, not flipped, with BGR turned into RGB.
  expect_image(decode_with_metadata(path),
               {2, 2, PixelForm::Rgb8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
}

using IcoDecoding = ImageMagickFixture;

TEST_F(IcoDecoding, LargestEntryStoredAsBitmapOrPng) {
  // A 16 × 16 and a 32 × 32 entry (bitmaps inside), then with a 256 × 256 entry (PNG inside).
  for (const std::uint32_t largest : {32u, 256u}) {
    SCOPED_TRACE(largest);
    // Different seeds (3 and 4) make the two entries differ, so decoding the small one would fail
    // the comparison.
    const Bytes small = test::pattern(16, 16, 4, 3);
    Bytes big = test::pattern(largest, largest, 4, 4);
    // Only fully opaque or fully clear pixels: bitmap entries keep colour under clear pixels
    // differently from one writer to the next.
    for (std::size_t i = 3; i < big.size(); i += 4) big[i] = (i / 4) % 3 == 0 ? 0 : 255;
    // Zeroing the colour under clear pixels makes the expectation independent of what an icon
    // writer keeps there.
    for (std::size_t i = 0; i < big.size(); i += 4) {
      if (big[i + 3] == 0) big[i] = big[i + 1] = big[i + 2] = 0;
    }
    const std::string small_png = dir_.file("small.png"), big_png = dir_.file("big.png");
    convert_raw(small, 16, 16, true, {}, "png:" + small_png);
    convert_raw(big, largest, largest, true, {}, "png:" + big_png);
    const std::string icon = dir_.file("icon.ico");
    // Joins the two PNGs into one icon with two entries.
    ASSERT_EQ(test::run({"convert", small_png, big_png, "ico:" + icon}), 0);
    auto result = decode_with_metadata(icon);
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    Bytes decoded = result.value().image.pixels;
    // Applies the same zeroing to the decoded pixels before comparing.
    for (std::size_t i = 0; i < decoded.size(); i += 4) {
      if (decoded[i + 3] == 0) decoded[i] = decoded[i + 1] = decoded[i + 2] = 0;
    }
    // The largest entry must be the one returned, in Rgba8.
    EXPECT_EQ(result.value().image.width, largest);
    EXPECT_EQ(result.value().image.height, largest);
    EXPECT_EQ(result.value().image.form, PixelForm::Rgba8);
    EXPECT_EQ(decoded, big);
  }
}

TEST(IcoMask, PaletteBitmapTakesTransparencyFromTheAndMask) {
  test::ScratchDir dir;
  // One 2 × 2 entry: 8-bit palette of two colours, AND mask clearing the top-left pixel.
  Bytes dib = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,
               0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  dib.insert(dib.end(), {30, 20, 10, 0, 60, 50, 40, 0});  // palette, BGR0
  // Each 8-bit row of two indices is padded to 4 bytes. Palette entry 0 decodes to RGB 10, 20, 30
  // and entry 1 to 40, 50, 60.
  dib.insert(dib.end(), {1, 0, 0, 0, 0, 1, 0, 0});        // rows bottom-up: (1,0) then (0,1)
  // The bottom mask row is all clear. In the top row, bit 0x80 marks the first pixel, which
  // becomes transparent.
  dib.insert(dib.end(), {0, 0, 0, 0, 0x80, 0, 0, 0});     // mask rows bottom-up
  Bytes ico = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 8, 0};
  const std::uint32_t size = static_cast<std::uint32_t>(dib.size());
  ico.insert(ico.end(), {static_cast<std::uint8_t>(size), 0, 0, 0, 22, 0, 0, 0});
  ico.insert(ico.end(), dib.begin(), dib.end());
  const std::string path = dir.file("mask.ico");
  test::write_file(path, ico);
  // Top row: entry 0 with alpha 0, then entry 1. Bottom row: entry 1, then entry 0, both with
  // alpha 255.
  expect_image(
      decode_with_metadata(path),
      {2, 2, PixelForm::Rgba8, {10, 20, 30, 0, 40, 50, 60, 255, 40, 50, 60, 255, 10, 20, 30, 255}});
}

}  // namespace
}  // namespace morfanto::native::imaging
