/*
 * Exercises the imaging save path from end to end. Each test builds a small image with the shared
 * helpers and calls save or save_by_extension into its own TempDir. It then reads the written
 * bytes back, either raw or through libwebp, libavif, libtiff or ffmpeg, and compares header
 * fields or pixels. Error tests check the exact text of the returned error, including the system
 * errno text and number, and check whether a file or folder was left behind. The AVIF tests also
 * pin the encoding quality-to-quantiser functions to fixed tables, and one test runs saves from
 * several threads at once.
 */
#include <avif/avif.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/decode.h>

#include <string>
#include <thread>
#include <vector>

#include "encode_test_support.hpp"
#include "imaging/encode.hpp"
#include "imaging/encode/quality.hpp"

namespace morfanto::native::imaging {
namespace {

using testing::gradient;
using testing::le16;
using testing::le32;
using testing::make_image;
using testing::read_bytes;
using testing::TempDir;

// Mostly opaque, with one half-transparent pixel in the top-left corner.
Image translucent_picture(std::uint32_t width = 24, std::uint32_t height = 16) {
  // Alpha (channel 3) is 128 only at (0,0) and 255 everywhere else, so any check for a non-opaque
  // pixel finds exactly one.
  return make_image(width, height, PixelForm::Rgba8, [](std::uint32_t x, std::uint32_t y, int c) {
    if (c == 3) return x == 0 && y == 0 ? 128 : 255;
    // Colour samples wrap at 256. For example, x=1, y=0, c=2 gives (10 + 0 + 120) % 256 = 130.
    return static_cast<int>((x * 10 + y * 5 + static_cast<std::uint32_t>(c) * 60) % 256);
  });
}

// One row of the signature table: the format name given to save, and the bytes expected at offset
// in the written file.
struct SignatureCase {
  const char* format;
  std::size_t offset;
  std::string signature;
};

class SaveFormats : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(SaveFormats, EachFormatNameWritesItsFileType) {
  const SignatureCase& c = GetParam();
  TempDir dir;
  // The "bmp" format picks its encoder by the path's extension, which names the format here.
  const std::string path = dir.file(std::string("picture.") + c.format);
  // Quality 80 and no profile are passed; only the leading bytes are compared, so the pixel
  // content does not matter here.
  auto saved = save(translucent_picture(), path, c.format, 80, std::nullopt);
  ASSERT_TRUE(saved.ok()) << saved.error().full_text();
  const auto bytes = read_bytes(path);
  // Guards the substring below from reading past the end of a short or empty file.
  ASSERT_GE(bytes.size(), c.offset + c.signature.size());
  EXPECT_EQ(std::string(bytes.begin() + c.offset, bytes.begin() + c.offset + c.signature.size()),
            c.signature);
}

// The naming lambda uses the format string, so each instance is reported under its own suffix such
// as /jpg or /tiff. This works because each name is distinct and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Table, SaveFormats,
                         ::testing::Values(SignatureCase{"jpeg", 0, "\xFF\xD8\xFF"},
                                           SignatureCase{"jpg", 0, "\xFF\xD8\xFF"},
                                           SignatureCase{"png", 0, "\x89PNG\r\n\x1A\n"},
                                           SignatureCase{"webp", 8, "WEBP"},
                                           SignatureCase{"avif", 4, "ftypavif"},
                                           SignatureCase{"tiff", 0, std::string("II*\0", 4)},
                                           SignatureCase{"tif", 0, std::string("II*\0", 4)},
                                           SignatureCase{"gif", 0, "GIF89a"},
                                           SignatureCase{"bmp", 0, "BM"}),
                         [](const auto& info) { return std::string(info.param.format); });

class RefusedFormats : public ::testing::TestWithParam<std::string> {};

// The parent folder does not exist beforehand, and the test expects it to exist afterwards. So
// save creates missing folders before it rejects the format name, and the rejection leaves no
// file.
TEST_P(RefusedFormats, NamedInTheErrorAfterTheFoldersAreMade) {
  TempDir dir;
  const std::string folder = dir.file("new/deeper");
  const std::string path = folder + "/out.jpg";
  auto saved = save(translucent_picture(), path, GetParam(), 80, std::nullopt);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().full_text(), "Formato di uscita non supportato: " + GetParam());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Format names are matched exactly. Upper or mixed case, a leading space, the empty string and
// unknown names are all refused, even though the path ends in .jpg.
INSTANTIATE_TEST_SUITE_P(Texts, RefusedFormats,
                         ::testing::Values("JPG", "Png", "heic", "", " png", "jpeg2000"));

TEST(Save, ParentFolderThatCannotBeMadeGivesThePathAndTheSystemError) {
  TempDir dir;
  // A plain file stands where a folder is needed, so creating blocker/sub must fail with ENOTDIR.
  const std::string blocker = dir.file("plain-file");
  { std::ofstream(blocker) << "x"; }
  // The error text is expected to be the full requested path, a colon, then the errno text and its
  // number.
  const std::string path = blocker + "/sub/out.png";
  auto saved = save(translucent_picture(), path, "png", 80, std::nullopt);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().full_text(), path + ": " + strerror(ENOTDIR) + " (os error 20)");
}

class UnopenableOutput : public ::testing::TestWithParam<std::string> {};

TEST_P(UnopenableOutput, ErrorNamesThePathAndTheSystemCause) {
  TempDir dir;
  // A folder where the file should be: opening it for writing fails with EISDIR.
  const std::string path = dir.file("taken." + GetParam());
  // A folder is created at the output path, so opening it for writing fails.
  std::filesystem::create_directory(path);
  auto saved = save(translucent_picture(), path, GetParam(), 80, std::nullopt);
  ASSERT_FALSE(saved.ok());
  const std::string system = std::string(strerror(EISDIR)) + " (os error 21)";
  // Two error shapes are expected. For webp and bmp, the system error is attached directly to the
  // path. For the other formats, the top message is a fixed prefix plus the path, and the system
  // cause follows after a colon.
  if (GetParam() == "webp" || GetParam() == "bmp") {
    EXPECT_EQ(saved.error().full_text(), path + ": " + system);
  } else {
    EXPECT_EQ(saved.error().message(), "Impossibile scrivere " + path);
    EXPECT_EQ(saved.error().full_text(), "Impossibile scrivere " + path + ": " + system);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, UnopenableOutput,
                         ::testing::Values("jpeg", "png", "webp", "avif", "tiff", "gif", "bmp"));

TEST(Save, CreateOutputShowsAnInvalidPathLossily) {
  TempDir dir;
  // The byte 0xFF is never valid UTF-8. The message is expected to show it as U+FFFD (bytes EF BF
  // BD) while the rest of the path stays unchanged.
  const std::string path = dir.file("missing\xFF/out.png");
  auto opened = create_output(path);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message(),
            "Impossibile scrivere " + dir.file("missing\xEF\xBF\xBD/out.png"));
  // The second entry of the error chain is the cause under the message: ENOENT, because the folder
  // is missing. at(1) throws if the chain has fewer than two entries.
  EXPECT_EQ(opened.error().chain().at(1), std::string(strerror(ENOENT)) + " (os error 2)");
}

class FullDisk : public ::testing::TestWithParam<std::string> {};

TEST_P(FullDisk, BufferedBytesThatCannotBeWrittenFailTheSave) {
  // Opening /dev/full succeeds but every write fails with ENOSPC. This checks that output still
  // held in a buffer is written out and that its failure is reported. The test is skipped where
  // the device is missing or not writable.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not writable here";
  // A 4×4 image is small enough that its encoded bytes may still sit in a buffer when the encoder
  // returns.
  auto saved = save(gradient(4, 4, PixelForm::Rgba8), "/dev/full", GetParam(), 80, std::nullopt);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().full_text(),
            std::string("/dev/full: ") + strerror(ENOSPC) + " (os error 28)");
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDisk,
                         ::testing::Values("jpeg", "png", "webp", "avif", "tiff", "gif"));

TEST(Save, QualityIsHeldToOneToHundred) {
  TempDir dir;
  const Image picture = gradient(32, 32, PixelForm::Rgba8);
  // Each call writes a file named after both quality and format, so no save overwrites an earlier
  // one.
  const auto bytes_at = [&](const std::string& format, int quality) {
    const std::string path = dir.file("q" + std::to_string(quality) + "." + format);
    // The quality is narrowed to uint8_t here; 200 still fits, so the clamping inside save is what
    // gets tested.
    EXPECT_TRUE(save(picture, path, format, static_cast<std::uint8_t>(quality), std::nullopt).ok());
    return read_bytes(path);
  };
  for (const std::string format : {"jpeg", "webp"}) {
    // Quality 0 must give the same bytes as 1, and 200 the same as 100, which shows save holds
    // quality to 1..100. The third check confirms that quality changes the output at all.
    EXPECT_EQ(bytes_at(format, 0), bytes_at(format, 1)) << format;
    EXPECT_EQ(bytes_at(format, 200), bytes_at(format, 100)) << format;
    EXPECT_NE(bytes_at(format, 1), bytes_at(format, 100)) << format;
  }
}

// ---- WebP

TEST(WebpSave, DecodesBackWithAlphaAndNoProfile) {
  TempDir dir;
  Image source = gradient(40, 30, PixelForm::Rgba8);
  // Halving the first pixel's alpha forces the encoder to keep an alpha channel.
  source.pixels[3] = 128;
  const std::string path = dir.file("p.webp");
  // A 64-byte profile is passed, yet the file must contain no ICCP chunk. It must also carry a
  // lossy VP8 bitstream and no lossless VP8L one.
  ASSERT_TRUE(save(source, path, "webp", 95, std::vector<std::uint8_t>(64, 3)).ok());
  const auto bytes = read_bytes(path);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("ICCP"), std::string::npos);
  EXPECT_NE(text.find("VP8 "), std::string::npos);  // lossy bitstream
  EXPECT_EQ(text.find("VP8L"), std::string::npos);
  int width = 0, height = 0;
  std::uint8_t* decoded = WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 30);
  int worst = 0;
  for (std::size_t i = 0; i < source.pixels.size(); ++i) {
    // Skips every alpha byte and all samples of the first pixel; that pixel's alpha is checked on
    // its own below.
    if (i % 4 == 3 || i < 4) continue;
    worst = std::max(worst, std::abs(decoded[i] - source.pixels[i]));
  }
  EXPECT_NEAR(decoded[3], 128, 4);
  // At quality 95, each colour sample may differ by at most 16 levels after the lossy round trip.
  EXPECT_LE(worst, 16);
  // Memory returned by WebPDecodeRGBA is released with WebPFree.
  WebPFree(decoded);
}

TEST(WebpSave, TooWideFailsWithLibwebpErrorAndWritesNothing) {
  TempDir dir;
  const std::string path = dir.file("wide.webp");
  // A width of 20000 exceeds the WebP limit of 16383 pixels, so libwebp refuses the picture. Its
  // error name must appear in the message, and no file may be created.
  auto saved = save(make_image(20000, 1, PixelForm::Rgba8, [](auto, auto, int) { return 200; }),
                    path, "webp", 80, std::nullopt);
  ASSERT_FALSE(saved.ok());
  EXPECT_NE(saved.error().full_text().find("VP8_ENC_ERROR_BAD_DIMENSION"), std::string::npos)
      << saved.error().full_text();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// ---- AVIF

struct AvifQualityCase {
  // quality is the value given to save, avif_quality its mapped AVIF quality, and index the AV1
  // quantiser index expected for that AVIF quality.
  int quality, avif_quality, index;
};

class AvifQualityMapping : public ::testing::TestWithParam<AvifQualityCase> {};

TEST_P(AvifQualityMapping, QualityToAv1QuantiserIndex) {
  const AvifQualityCase c = GetParam();
  EXPECT_EQ(encoding::avif_quality(c.quality), c.avif_quality);
  EXPECT_EQ(encoding::av1_quantiser_index(c.avif_quality), c.index);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AvifQualityMapping,
    ::testing::Values(AvifQualityCase{0, 1, 252}, AvifQualityCase{1, 1, 252},
                      AvifQualityCase{2, 1, 252}, AvifQualityCase{3, 2, 250},
                      AvifQualityCase{4, 3, 247}, AvifQualityCase{14, 10, 230},
                      AvifQualityCase{34, 25, 191}, AvifQualityCase{35, 26, 190},
                      AvifQualityCase{67, 50, 159}, AvifQualityCase{85, 63, 143},
                      AvifQualityCase{100, 75, 128}, AvifQualityCase{200, 75, 128}));

TEST(AvifQualityMapping, BranchAboveTheUsedRange) {
  // 2.6 · (1 − x) from x = 0.82; save never reaches it (its AVIF quality stops at 75).
  EXPECT_EQ(encoding::av1_quantiser_index(82), 119);
  EXPECT_EQ(encoding::av1_quantiser_index(90), 66);
  // The listed results match 255 · 2.6 · (1 − x/100). At 90 that is 66.3, giving 66; at 100 it is
  // exactly 0.
  EXPECT_EQ(encoding::av1_quantiser_index(100), 0);
}

TEST(AvifQualityMapping, NearestLibaomQuantizer) {
  // Pairs of an AV1 quantiser index (0..255) and the libaom quantizer step (0..63) expected for
  // it, from 128 → 32 up to 255 → 63.
  const int cases[][2] = {{128, 32}, {143, 36}, {176, 44}, {230, 57},
                          {250, 62}, {252, 62}, {255, 63}};
  for (const auto& c : cases) {
    EXPECT_EQ(encoding::aom_quantizer_for_index(c[0]), c[1]) << c[0];
  }
  int worst = 0;
  // For every save quality from 1 to 100, the wanted index goes through the libaom step and back.
  // The index actually used must stay within 3 of the wanted one.
  for (int q = 1; q <= 100; ++q) {
    const int wanted = encoding::av1_quantiser_index(encoding::avif_quality(q));
    const int used = encoding::aom_index_of_quantizer(encoding::aom_quantizer_for_index(wanted));
    worst = std::max(worst, std::abs(used - wanted));
  }
  EXPECT_EQ(worst, 3);  // quality 1 and 2: 252 wanted, 249 used
}

struct DecodedAvif {
  std::uint32_t width = 0, height = 0;
  bool alpha = false;
  std::size_t icc_size = 0;
  std::vector<std::uint8_t> rgba;
};

// Decodes AVIF bytes with libavif into 8-bit RGBA. If decoding fails, it records a test failure
// and returns zero sizes and empty pixels. The decoder, image and RGB buffer are all freed before
// returning, and the pixels are copied out first.
DecodedAvif decode_avif(const std::vector<std::uint8_t>& bytes) {
  DecodedAvif out;
  avifDecoder* decoder = avifDecoderCreate();
  avifImage* image = avifImageCreateEmpty();
  const avifResult read = avifDecoderReadMemory(decoder, image, bytes.data(), bytes.size());
  EXPECT_EQ(read, AVIF_RESULT_OK) << avifResultToString(read);
  if (read == AVIF_RESULT_OK) {
    out.width = image->width;
    out.height = image->height;
    // Records only whether an alpha plane exists, not what values it holds.
    out.alpha = image->alphaPlane != nullptr;
    out.icc_size = image->icc.size;
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    avifRGBImageAllocatePixels(&rgb);
    if (avifImageYUVToRGB(image, &rgb) == AVIF_RESULT_OK) {
      // Copies rowBytes × height bytes. This equals width × 4 only when rows carry no padding,
      // which the callers' size assertions check.
      out.rgba.assign(rgb.pixels, rgb.pixels + static_cast<std::size_t>(rgb.rowBytes) * rgb.height);
    }
    avifRGBImageFreePixels(&rgb);
  }
  avifImageDestroy(image);
  avifDecoderDestroy(decoder);
  return out;
}

TEST(AvifSave, AlphaPlaneOnlyWhenSomePixelIsTransparent) {
  // Skipped when no AV1 decoder is built in, because the written files could not be read back.
  if (!avifCodecName(AVIF_CODEC_CHOICE_AUTO, AVIF_CODEC_FLAG_CAN_DECODE)) {
    GTEST_SKIP() << "no AV1 decoder";
  }
  TempDir dir;
  const Image translucent = translucent_picture(32, 24);
  const Image opaque = gradient(32, 24, PixelForm::Rgba8);
  ASSERT_TRUE(
      save(translucent, dir.file("a.avif"), "avif", 90, std::vector<std::uint8_t>(50, 1)).ok());
  ASSERT_TRUE(save(opaque, dir.file("b.avif"), "avif", 90, std::nullopt).ok());
  const DecodedAvif with_alpha = decode_avif(read_bytes(dir.file("a.avif")));
  const DecodedAvif without = decode_avif(read_bytes(dir.file("b.avif")));
  EXPECT_EQ(with_alpha.width, 32u);
  EXPECT_EQ(with_alpha.height, 24u);
  EXPECT_TRUE(with_alpha.alpha);
  // The opaque gradient has alpha 255 everywhere, so no alpha plane must be written for it.
  EXPECT_FALSE(without.alpha);
  EXPECT_EQ(with_alpha.icc_size, 0u);
  ASSERT_EQ(without.rgba.size(), opaque.pixels.size());
  int worst = 0;
  for (std::size_t i = 0; i < opaque.pixels.size(); ++i) {
    worst = std::max(worst, std::abs(without.rgba[i] - opaque.pixels[i]));
  }
  EXPECT_LE(worst, 24);
  ASSERT_EQ(with_alpha.rgba.size(), translucent.pixels.size());
  // The single alpha value of 128 must survive the lossy round trip within 16 levels.
  EXPECT_NEAR(with_alpha.rgba[3], 128, 16);
}

TEST(AvifSave, HigherQualityGivesLargerFiles) {
  TempDir dir;
  // A linear congruential generator supplies noise from the top byte of the seed. Noise compresses
  // poorly, so file size follows quality closely.
  std::uint32_t seed = 7;
  const Image noisy = make_image(48, 48, PixelForm::Rgba8, [&](auto, auto, int c) {
    // The seed is captured by reference and advances once per sample, so the noise depends on the
    // fixed order in which make_image calls the lambda.
    seed = seed * 1664525u + 1013904223u;
    return c == 3 ? 255 : static_cast<int>(seed >> 24);
  });
  std::vector<std::uintmax_t> sizes;
  for (const int quality : {1, 50, 100}) {
    const std::string path = dir.file("n" + std::to_string(quality) + ".avif");
    ASSERT_TRUE(save(noisy, path, "avif", static_cast<std::uint8_t>(quality), std::nullopt).ok());
    sizes.push_back(std::filesystem::file_size(path));
  }
  EXPECT_LT(sizes[0], sizes[1]);
  EXPECT_LT(sizes[1], sizes[2]);
}

// ---- TIFF

struct TiffSaveCase {
  // samples is the expected channel count: 3 when a fully opaque alpha is dropped, 4 when alpha is
  // kept.
  const char* name;
  Image image;
  int samples;
};

class TiffSave : public ::testing::TestWithParam<TiffSaveCase> {};

TEST_P(TiffSave, LittleEndianUncompressedWithExactPixels) {
  const TiffSaveCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.file("p.tif");
  // An 80-byte profile is passed, but the ICC tag must be absent from the file.
  ASSERT_TRUE(save(c.image, path, "tiff", 80, std::vector<std::uint8_t>(80, 2)).ok());
  const auto bytes = read_bytes(path);
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes[0], 'I');
  EXPECT_EQ(bytes[1], 'I');
  // The bytes II followed by 42 in little-endian form make up the header of a little-endian TIFF.
  EXPECT_EQ(le16(&bytes[2]), 42);

  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  std::uint32_t width = 0, height = 0;
  std::uint16_t samples = 0, bits = 0, compression = 0, photometric = 0, planar = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  // The Defaulted variants return the TIFF default when a tag is absent, so a writer that omits
  // those tags still passes.
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  std::uint32_t icc_size = 0;
  void* icc = nullptr;
  EXPECT_FALSE(TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &icc_size, &icc));
  std::uint16_t predictor = 0;
  EXPECT_FALSE(TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor));
  EXPECT_EQ(width, c.image.width);
  EXPECT_EQ(height, c.image.height);
  EXPECT_EQ(samples, c.samples);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(compression, COMPRESSION_NONE);
  EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
  EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
  std::vector<std::uint8_t> pixels;
  // One buffer is sized to a full scanline, and every row is appended in turn, which rebuilds the
  // packed pixel buffer.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
  for (std::uint32_t y = 0; y < height; ++y) {
    ASSERT_EQ(TIFFReadScanline(tiff, row.data(), y, 0), 1);
    pixels.insert(pixels.end(), row.begin(), row.end());
  }
  TIFFClose(tiff);
  std::vector<std::uint8_t> expected;
  for (std::size_t i = 0; i < c.image.pixels.size(); ++i) {
    // With 3 samples, every fourth byte (alpha) is dropped from the source to form the expected
    // pixels.
    if (c.samples == 4 || i % 4 != 3) expected.push_back(c.image.pixels[i]);
  }
  EXPECT_EQ(pixels, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TiffSave,
    ::testing::Values(TiffSaveCase{"opaque", gradient(20, 300, PixelForm::Rgba8), 3},
                      TiffSaveCase{"one_alpha_254",
                                   make_image(5, 4, PixelForm::Rgba8,
                                              [](std::uint32_t x, std::uint32_t y, int c) {
                                                // Only the last pixel has alpha 254, so a single
                                                // non-opaque pixel anywhere is enough for the writer
                                                // to keep 4 samples.
                                                return c == 3 ? (x == 4 && y == 3 ? 254 : 255)
                                                              : static_cast<int>(x * 50 + c);
                                              }),
                                   4}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- BMP

TEST(BmpSave, UncompressedRgbWhereTransparentPixelsKeepTheirColour) {
  TempDir dir;
  const Image source =
      make_image(3, 2, PixelForm::Rgba8, [](std::uint32_t x, std::uint32_t y, int c) {
        // The middle column (x=1) is fully transparent; the other columns are opaque.
        if (c == 3) return x == 1 ? 0 : 255;
        return static_cast<int>(x * 80 + y * 20 + static_cast<std::uint32_t>(c) * 7);
      });
  const std::string path = dir.file("p.bmp");
  ASSERT_TRUE(save(source, path, "bmp", 80, std::vector<std::uint8_t>(20, 1)).ok());
  const auto bytes = read_bytes(path);
  // A 3-pixel row takes 9 bytes at 24 bits, padded to 12. With two rows and the 54-byte header,
  // the file is 78 bytes.
  ASSERT_EQ(bytes.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // The size field in the header must equal the real file length.
  EXPECT_EQ(le32(&bytes[2]), bytes.size());
  EXPECT_EQ(le32(&bytes[10]), 54u);
  EXPECT_EQ(le32(&bytes[14]), 40u);  // BITMAPINFOHEADER: no room for a profile
  EXPECT_EQ(le32(&bytes[18]), 3u);
  EXPECT_EQ(le32(&bytes[22]), 2u);
  EXPECT_EQ(le16(&bytes[28]), 24);
  EXPECT_EQ(le32(&bytes[30]), 0u);  // BI_RGB

  const auto decoded = testing::ffmpeg_rgba(path);
  std::vector<std::uint8_t> expected = source.pixels;
  // Alpha is forced to 255 while the colour bytes stay as they are. So transparent pixels keep
  // their colour, and the decoded file reads back as fully opaque.
  for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
  EXPECT_EQ(decoded, expected);
}

TEST(BmpSave, PathExtensionPicksTheEncoder) {
  TempDir dir;
  const Image source = translucent_picture();
  // Format "bmp" with a .png path must produce a PNG, so the extension, not the format name,
  // decides the encoder.
  ASSERT_TRUE(save(source, dir.file("p.png"), "bmp", 80, std::nullopt).ok());
  const auto png = read_bytes(dir.file("p.png"));
  ASSERT_GE(png.size(), 26u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(png[25], 2);  // alpha dropped: colour type RGB

  // An extension with no encoder fails, names the path in the message, and writes no file.
  auto unknown = save(source, dir.file("p.xyz"), "bmp", 80, std::nullopt);
  ASSERT_FALSE(unknown.ok());
  EXPECT_NE(unknown.error().message().find("p.xyz"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("p.xyz")));
}

TEST(SaveByExtension, SixteenBitRgbOnlyWhereTheFormatHoldsIt) {
  TempDir dir;
  const Image wide = make_image(4, 4, PixelForm::Rgb16, [](std::uint32_t x, auto, int) {
    // Sixteen-bit samples: x = 3 gives 60000, which still fits in uint16.
    return static_cast<int>(x * 20000);
  });
  // BMP, JPEG and GIF cannot hold 16-bit RGB. Each must refuse with a message naming it and leave
  // no file behind.
  for (const std::string name : {"h.bmp", "h.jpg", "h.gif"}) {
    auto saved = save_by_extension(wide, dir.file(name));
    ASSERT_FALSE(saved.ok()) << name;
    EXPECT_NE(saved.error().message().find("16-bit RGB"), std::string::npos) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
  }
  // The upper-case .TIFF extension is accepted, and the 16 bits per sample are kept.
  auto tiff = save_by_extension(wide, dir.file("h.TIFF"));
  ASSERT_TRUE(tiff.ok()) << tiff.error().full_text();
  TIFF* read = TIFFOpen(dir.file("h.TIFF").c_str(), "r");
  ASSERT_NE(read, nullptr);
  std::uint16_t bits = 0;
  TIFFGetFieldDefaulted(read, TIFFTAG_BITSPERSAMPLE, &bits);
  EXPECT_EQ(bits, 16);
  TIFFClose(read);
}

TEST(SaveByExtension, FileThatCannotBeCreatedGivesThePathAndTheSystemError) {
  TempDir dir;
  // The folder "none" does not exist. The expected error is ENOENT for the full path, rather than
  // the folder being created.
  auto saved = save_by_extension(gradient(2, 2, PixelForm::Rgb8), dir.file("none/p.bmp"));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().full_text(),
            dir.file("none/p.bmp") + ": " + strerror(ENOENT) + " (os error 2)");
}

}  // namespace
}  // namespace morfanto::native::imaging

namespace morfanto::native::imaging {
namespace {

TEST(Save, EmptyProfileIsLeftOut) {
  TempDir dir;
  // An empty profile vector must be treated like no profile at all: no iCCP chunk in the PNG and
  // no ICC_PROFILE marker in the JPEG.
  ASSERT_TRUE(save(gradient(4, 4, PixelForm::Rgba8), dir.file("e.png"), "png", 80,
                   std::vector<std::uint8_t>{})
                  .ok());
  ASSERT_TRUE(save(gradient(4, 4, PixelForm::Rgba8), dir.file("e.jpg"), "jpeg", 80,
                   std::vector<std::uint8_t>{})
                  .ok());
  const auto png = read_bytes(dir.file("e.png"));
  EXPECT_EQ(std::string(png.begin(), png.end()).find("iCCP"), std::string::npos);
  const auto jpeg = read_bytes(dir.file("e.jpg"));
  EXPECT_EQ(std::string(jpeg.begin(), jpeg.end()).find("ICC_PROFILE"), std::string::npos);
}

TEST(Save, ConcurrentSavesKeepTheirOwnPixels) {
  TempDir dir;
  const std::vector<std::string> formats = {"png", "tiff", "gif", "bmp"};
  std::vector<Image> images;
  // Eight images differ through i, so a save that mixed up pixels between threads would show up as
  // a mismatch.
  for (int i = 0; i < 8; ++i) {
    images.push_back(
        make_image(30, 20, PixelForm::Rgba8, [i](std::uint32_t x, std::uint32_t y, int c) {
          return c == 3 ? 255
                        : static_cast<int>(
                              (x * 3 + y * 7 + static_cast<std::uint32_t>(c + i) * 31) % 256);
        }));
  }
  std::vector<std::string> failures(images.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Each thread saves its own image five times, cycling through the formats. It writes only its
    // own failures slot, so no lock is needed. All threads are joined before the slots are read.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) {
        const std::string& format = formats[(i + round) % formats.size()];
        const std::string path =
            dir.file(std::to_string(i) + "-" + std::to_string(round) + "." + format);
        auto saved = save(images[i], path, format, 80, std::nullopt);
        // Only the last failure of each thread is kept.
        if (!saved) failures[i] = saved.error().full_text();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < images.size(); ++i) {
    ASSERT_EQ(failures[i], "") << i;
    for (int round = 0; round < 5; ++round) {
      const std::string& format = formats[(i + round) % formats.size()];
      const std::string path =
          dir.file(std::to_string(i) + "-" + std::to_string(round) + "." + format);
      // Every written file must decode through ffmpeg to exactly the source pixels.
      EXPECT_EQ(testing::ffmpeg_rgba(path), images[i].pixels) << path;
    }
  }
}

}  // namespace
}  // namespace morfanto::native::imaging
