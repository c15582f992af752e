// Files whose headers declare more image than their bytes can hold are refused with the decoder's
// own error before the image is allocated, while files that really are that compact still decode.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "decode_support.hpp"
#include "imaging/decode.hpp"
#include "peak_memory.hpp"

namespace morfanto::native::imaging {
namespace {

using test::Bytes;
using test::put_be32;
using test::put_le16;
using test::put_le32;

// A decoding that allocated the declared image would show hundreds of megabytes.
constexpr long kMemoryBoundKib = 64 * 1024;

// Reduces a decoding to one comparable string: the error's full text, or "decoded WxH" from the
// image's sides.
std::string outcome_of(const std::string& path) {
  auto result = decode_with_metadata(path);
  if (!result) return result.error().full_text();
  return "decoded " + std::to_string(result.value().image.width) + "x" +
         std::to_string(result.value().image.height);
}

// The exact message the decoders give for a header that claims more pixels than the file can hold,
// built from the format name and the declared sides.
std::string too_small(const std::string& format, std::uint32_t width, std::uint32_t height) {
  return "Format error decoding " + format + ": the file is too small for an image of " +
         std::to_string(width) + "x" + std::to_string(height) + " pixels";
}

// Encodes an 8 × 6 PNG into the scratch folder and reads its bytes back, as the base for the
// hand-edited PNG cases.
Bytes small_png(test::ScratchDir& dir) {
  test::write_png(dir.file("small.png"), 8, 6, test::pattern(8, 6, 3), {});
  return test::read_file(dir.file("small.png"));
}

// The PNG with a chunk inserted before the one at `at` (a chunk's length field).
Bytes with_png_chunk(Bytes png, std::size_t at, const char* type, std::uint32_t declared_length,
                     const Bytes& data) {
  // Eight bytes of big-endian length and type, then the data; no CRC follows, and the declared
  // length may exceed the data given.
  Bytes chunk(8, 0);
  put_be32(chunk, 0, declared_length);
  std::memcpy(chunk.data() + 4, type, 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  png.insert(png.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
  return png;
}

// Writes the IHDR sides and its CRC. After the 8-byte signature and IHDR's length field, the type
// starts at 12 and width and height sit at 16 and 20; the CRC covers the 4-byte type and 13 data
// bytes (17 bytes from 12) and is stored at 29.
void set_png_size(Bytes& png, std::uint32_t width, std::uint32_t height) {
  put_be32(png, 16, width);
  put_be32(png, 20, height);
  put_be32(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
}

void set_jpeg_size(Bytes& jpeg, std::uint16_t width, std::uint16_t height) {
  // Patches the first SOF0 marker found: height at 5 and 6 bytes past it and width at 7 and 8,
  // both big-endian; i + 8 < size keeps every write inside the buffer.
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8), jpeg[i + 6] = height & 0xff;
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8), jpeg[i + 8] = width & 0xff;
      return;
    }
  }
  ADD_FAILURE() << "no SOF0 segment";
}

// A little-endian TIFF with one directory of (tag, type, value) entries, padded to `length`.
Bytes tiff_file(const std::vector<std::array<std::uint32_t, 3>>& entries, std::size_t length) {
  // "II" for little-endian, the number 42, and the first directory at offset 8.
  Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // Entry count as two bytes with only the low one set, so at most 255 entries fit.
  tiff.insert(tiff.end(), {static_cast<std::uint8_t>(entries.size()), 0});
  for (const auto& [tag, type, value] : entries) {
    Bytes entry(12, 0);
    put_le16(entry, 0, static_cast<std::uint16_t>(tag));
    put_le16(entry, 2, static_cast<std::uint16_t>(type));
    // Every entry holds a single value.
    entry[4] = 1;
    // Type 3 entries hold a 16-bit value in the first two bytes of the value field; other types
    // are written as 32-bit.
    if (type == 3) {
      put_le16(entry, 8, static_cast<std::uint16_t>(value));
    } else {
      put_le32(entry, 8, value);
    }
    tiff.insert(tiff.end(), entry.begin(), entry.end());
  }
  // Four more zero bytes end the directory chain; the rest pads the file to `length`, so offsets
  // below it stay inside the file.
  tiff.resize(std::max(tiff.size() + 4, length), 0);
  return tiff;
}

// A BMP with a 40-byte header, the given palette entries and pixel data.
Bytes bmp_file(std::int32_t width, std::int32_t height, std::uint16_t bits,
               std::uint32_t compression, std::size_t palette_entries, const Bytes& data) {
  // A 14-byte file header, a 40-byte info header and 4 bytes per palette entry, all zero until set
  // below.
  Bytes bmp(14 + 40 + palette_entries * 4, 0);
  bmp[0] = 'B', bmp[1] = 'M';
  // Pixel data starts right after the palette.
  put_le32(bmp, 10, static_cast<std::uint32_t>(bmp.size()));
  put_le32(bmp, 14, 40);
  put_le32(bmp, 18, static_cast<std::uint32_t>(width));
  put_le32(bmp, 22, static_cast<std::uint32_t>(height));
  put_le16(bmp, 26, 1);
  put_le16(bmp, 28, bits);
  put_le32(bmp, 30, compression);
  bmp.insert(bmp.end(), data.begin(), data.end());
  // The file size is written last, once the data is in.
  put_le32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
  return bmp;
}

// A lossless WebP header alone: the 14-bit sides and the alpha flag, no image data.
Bytes lossless_webp_header(std::uint32_t width, std::uint32_t height) {
  Bytes webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0, 0};
  // Width − 1 in the low 14 bits and height − 1 in the next 14, with the alpha flag left clear;
  // for 9000 × 9000 both fields hold 8999.
  const std::uint32_t bits = (width - 1) | (height - 1) << 14;
  webp.insert(webp.end(),
              {0x2f, static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
               static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24), 0});
  // The RIFF size counts everything after its first 8 bytes; the chunk size of 6 covers the six
  // bytes inserted above.
  put_le32(webp, 4, static_cast<std::uint32_t>(webp.size() - 8));
  put_le32(webp, 16, 6);
  return webp;
}

// One file for expect_outcomes_within_the_bound: its name, how to write it, and the outcome string
// it must produce.
struct Claim {
  std::string name;
  std::function<void(const std::string& path, test::ScratchDir& dir)> write;
  std::string outcome;
};

// Each claim gets its own file in one scratch folder and is decoded under run_measuring_memory;
// the outcome must match and the measured peak growth must stay below kMemoryBoundKib. ASSERT_TRUE
// returns from this helper, so a run that does not finish skips every claim after it.
void expect_outcomes_within_the_bound(const std::vector<Claim>& claims) {
  test::ScratchDir dir;
  for (const Claim& claim : claims) {
    SCOPED_TRACE(claim.name);
    const std::string path = dir.file(claim.name);
    claim.write(path, dir);
    const auto run = morfanto::test::run_measuring_memory([&] { return outcome_of(path); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.report, claim.outcome);
    EXPECT_LT(run.peak_growth_kib, kMemoryBoundKib);
    std::cout << "[ measured ] " << claim.name << ": " << run.seconds << " s, "
              << run.peak_growth_kib << " KiB\n";
  }
}

// Copies a named file from the decoder-bombs folder under MORFANTO_NATIVE_FIXTURES to the claim's
// path.
std::function<void(const std::string&, test::ScratchDir&)> fixture(const std::string& name) {
  return [name](const std::string& path, test::ScratchDir&) {
    std::filesystem::copy_file(std::string(MORFANTO_NATIVE_FIXTURES) + "/decoder-bombs/" + name,
                               path);
  };
}

// The bytes are captured by value, so the writer outlives the temporary that built them.
std::function<void(const std::string&, test::ScratchDir&)> bytes(Bytes content) {
  return [content](const std::string& path, test::ScratchDir&) { test::write_file(path, content); };
}

// Tiny files that once made a decoder allocate hundreds of megabytes to 2 GB and run for seconds.
TEST(DecoderBombs, FixturesEndQuicklyInLittleMemory) {
  // Expected outcomes name the format whose decoder refused the file, so the icon fixture is
  // refused by the BMP decoder.
  expect_outcomes_within_the_bound({
      {"ico-timeout-34803.ico", fixture("ico-timeout-34803.ico"), too_small("BMP", 16, 8388608)},
      {"jpeg-timeout-914a.jpg", fixture("jpeg-timeout-914a.jpg"), too_small("JPEG", 12296, 12297)},
      // Chunks of 1 and 2 GB declared after the image data: skipped, the image decodes.
      {"png-oom-b5cc.png", fixture("png-oom-b5cc.png"), "decoded 8x6"},
      {"png-timeout-bde0.png", fixture("png-timeout-bde0.png"), "decoded 8x6"},
      {"tiff-timeout-f0d6.tif", fixture("tiff-timeout-f0d6.tif"), too_small("TIFF", 2056, 27124)},
      {"webp-slow-361e.webp", fixture("webp-slow-361e.webp"), too_small("WebP", 1838, 66817)},
  });
}

TEST(DecoderBombs, GeneratedClaimsEndQuicklyInLittleMemory) {
  test::ScratchDir scratch;
  const Bytes png = small_png(scratch);
  // IEND is a bare 12-byte chunk (length, type, CRC) at the very end, so this is where it starts.
  const std::size_t iend = png.size() - 12;
  // 8 bytes of signature plus IHDR's 25 (length 4, type 4, data 13, CRC 4) put the next chunk at
  // 33.
  const std::size_t idat = 33;  // the first chunk after IHDR

  expect_outcomes_within_the_bound({
      // A 1 × 1 frame on a screen of 11000 × 11000: 484 MB of transparent canvas.
      {"screen.gif",
       [](const std::string& path, test::ScratchDir&) {
         test::write_gif(path, 11000, 11000, {{0, 0, 0}, {9, 9, 9}},
                         {{0, 0, 1, 1, false, {1}, NO_TRANSPARENT_COLOR}});
       },
       too_small("GIF", 11000, 11000)},
      // Exif blocks that declare 2 GB: ignored after the pixels, a read error before them.
      {"exif-after.png", bytes(with_png_chunk(png, iend, "eXIf", 0x7ffffff0, {'I', 'I', 42, 0})),
       "decoded 8x6"},
      {"exif-before.png", bytes(with_png_chunk(png, idat, "eXIf", 0x7ffffff0, {'I', 'I', 42, 0})),
       "Format error decoding PNG: Read Error"},
      // One 1 × 1 picture stored in a single tile of 16384 × 8192 pixels (134 MB decoded).
      {"tile.tif",
       bytes(tiff_file({{256, 4, 1},
                        {257, 4, 1},
                        {258, 3, 8},
                        {259, 3, 1},
                        {262, 3, 1},
                        {277, 3, 1},
                        {322, 4, 16384},
                        {323, 4, 8192},
                        {324, 4, 200},
                        {325, 4, 1000}},
                       1200)),
       too_small("TIFF", 1, 1)},
      // A run-length bitmap of 8000 × 8000 whose data is only "end of bitmap".
      {"rle.bmp", bytes(bmp_file(8000, 8000, 8, 1, 2, {0, 1})), too_small("BMP", 8000, 8000)},
  });
}

// --- Each format refuses a header that claims more than its data ---

TEST(DeclaredSize, EveryDecoderRefusesMoreImageThanTheFileHolds) {
  test::ScratchDir dir;
  Bytes png = small_png(dir);
  // An 8 × 6 image now claims 10000 × 10000 under a valid header CRC, so only the size check can
  // refuse it.
  set_png_size(png, 10000, 10000);

  Bytes jpeg = test::encode_jpeg(8, 8, 3, test::pattern(8, 8, 3));
  set_jpeg_size(jpeg, 9000, 9000);

  Bytes lossy = test::encode_webp(16, 16, test::pattern(16, 16, 3), false, false);
  // The frame header of a simple lossy file: 14-bit width and height after the start code.
  ASSERT_EQ(lossy[23], 0x9d);
  put_le16(lossy, 26, 9000);
  put_le16(lossy, 28, 9000);

  // 10000 × 10000 pixels of one 8-bit sample, 100 MB, against 1000 bytes of strip data at offset
  // 200 in a 1200-byte file.
  const Bytes uncompressed_tiff = tiff_file({{256, 4, 10000},
                                             {257, 4, 10000},
                                             {258, 3, 8},
                                             {259, 3, 1},
                                             {262, 3, 1},
                                             {273, 4, 200},
                                             {277, 3, 1},
                                             {278, 4, 10000},
                                             {279, 4, 1000}},
                                            1200);
  // The same claim with compression 8 instead of 1, so a compressed strip is checked too.
  const Bytes deflate_tiff = tiff_file({{256, 4, 10000},
                                        {257, 4, 10000},
                                        {258, 3, 8},
                                        {259, 3, 8},
                                        {262, 3, 1},
                                        {273, 4, 200},
                                        {277, 3, 1},
                                        {278, 4, 10000},
                                        {279, 4, 1000}},
                                       1200);

  // An icon directory of one entry: 32 bits per pixel and 56 bytes of image at offset 22, right
  // after the 6-byte header and the 16-byte entry.
  Bytes icon = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0, 56, 0, 0, 0, 22, 0, 0, 0};
  // A 40-byte bitmap header and 16 bytes of data. The declared height of 10000 covers both masks,
  // which is why the expected message says 5000 × 5000.
  Bytes dib(56, 0);
  put_le32(dib, 0, 40);
  put_le32(dib, 4, 5000);
  put_le32(dib, 8, 10000);  // the AND mask's rows count too
  dib[12] = 1, dib[14] = 32;
  icon.insert(icon.end(), dib.begin(), dib.end());

  struct Case {
    const char* file;
    Bytes content;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"claim.png", png, too_small("PNG", 10000, 10000)},
      {"claim.jpg", jpeg, too_small("JPEG", 9000, 9000)},
      {"lossy.webp", lossy, too_small("WebP", 9000, 9000)},
      {"lossless.webp", lossless_webp_header(9000, 9000), too_small("WebP", 9000, 9000)},
      {"uncompressed.tif", uncompressed_tiff, too_small("TIFF", 10000, 10000)},
      {"deflate.tif", deflate_tiff, too_small("TIFF", 10000, 10000)},
      {"uncompressed.bmp", bmp_file(5000, 5000, 24, 0, 0, Bytes(16, 0)),
       too_small("BMP", 5000, 5000)},
      {"claim.ico", icon, too_small("BMP", 5000, 5000)},
  };
  // Each case is written to its own file, and only its outcome string is compared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    test::write_file(dir.file(c.file), c.content);
    EXPECT_EQ(outcome_of(dir.file(c.file)), c.message);
  }
}

// An uncompressed bitmap is held exactly: one byte short is refused, the exact size decodes.
TEST(DeclaredSize, UncompressedBitmapNeedsEveryByte) {
  test::ScratchDir dir;
  // 24 bytes in all; the short file holds 23.
  const Bytes rows(3 * 4 * 2, 7);  // 3 × 2 pixels of 24 bits: rows of 9 bytes padded to 12
  test::write_file(dir.file("exact.bmp"), bmp_file(3, 2, 24, 0, 0, rows));
  EXPECT_EQ(outcome_of(dir.file("exact.bmp")), "decoded 3x2");
  test::write_file(dir.file("short.bmp"),
                   bmp_file(3, 2, 24, 0, 0, Bytes(rows.begin(), rows.end() - 1)));
  EXPECT_EQ(outcome_of(dir.file("short.bmp")), too_small("BMP", 3, 2));
}

// --- Flat pictures compressed as far as their coders go still decode ---

struct JpegCoding {
  bool arithmetic = false;
  bool optimise = false;
  // Applied to the first component's factors: 2 there halves the other components' resolution both
  // ways.
  int chroma_sampling = 1;  // 2 for 4:2:0
};

// A picture of one colour (200 in every channel), coded with libjpeg's defaults apart from the
// fields of `coding`, and returned as bytes.
Bytes flat_jpeg(std::uint32_t width, std::uint32_t height, const JpegCoding& coding) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  info.arith_code = coding.arithmetic ? TRUE : FALSE;
  info.optimize_coding = coding.optimise ? TRUE : FALSE;
  info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = coding.chroma_sampling;
  jpeg_start_compress(&info, TRUE);
  // One row serves every scanline, since all rows are the same.
  const Bytes row(std::size_t{width} * 3, 200);
  while (info.next_scanline < height) {
    JSAMPROW pointer = const_cast<JSAMPROW>(row.data());
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// A run-length bitmap of one colour: runs of 255 pixels and an end of line per row.
Bytes flat_rle_bmp(std::uint32_t width, std::uint32_t height) {
  // For width 2000, a row is seven runs of 255, one of 215 and the end of line, 18 bytes; 2000
  // rows and the final end of bitmap give 36002 bytes.
  Bytes data;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t left = width; left > 0;) {
      const std::uint32_t run = std::min<std::uint32_t>(left, 255);
      // A run of `run` pixels of palette index 1.
      data.insert(data.end(), {static_cast<std::uint8_t>(run), 1});
      left -= run;
    }
    data.insert(data.end(), {0, 0});
  }
  data.insert(data.end(), {0, 1});
  // 8 bits per pixel, compression 1 and two palette entries, as rle.bmp above.
  return bmp_file(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 8, 1, 2,
                  data);
}

TEST(DeclaredSize, FlatPicturesAtTheirBestCompressionDecode) {
  test::ScratchDir dir;
  constexpr std::uint32_t kSide = 2000;
  // The value 200 fills every sample of the grey, RGB and RGBA inputs, so each coder meets a flat
  // picture.
  const Bytes grey(std::size_t{kSide} * kSide, 200);
  const Bytes rgb(std::size_t{kSide} * kSide * 3, 200);
  const Bytes rgba(std::size_t{kSide} * kSide * 4, 200);

  test::PngOptions grey_png;
  grey_png.colour_type = PNG_COLOR_TYPE_GRAY;
  test::write_png(dir.file("flat.png"), kSide, kSide, grey, grey_png);
  test::write_file(dir.file("arithmetic.jpg"), flat_jpeg(kSide, kSide, {true, false, 1}));
  test::write_file(dir.file("optimised-420.jpg"), flat_jpeg(kSide, kSide, {false, true, 2}));
  test::write_gif(
      dir.file("flat.gif"), kSide, kSide, {{200, 200, 200}, {0, 0, 0}},
      {{0, 0, static_cast<int>(kSide), static_cast<int>(kSide), false,
        std::vector<GifByteType>(std::size_t{kSide} * kSide, 0), NO_TRANSPARENT_COLOR}});
  test::write_file(dir.file("lossy.webp"), test::encode_webp(kSide, kSide, rgb, false, false));
  test::write_file(dir.file("lossless.webp"), test::encode_webp(kSide, kSide, rgba, true, true));
  test::TiffOptions deflate;
  deflate.compression = COMPRESSION_ADOBE_DEFLATE;
  test::write_tiff(dir.file("deflate.tif"), kSide, kSide, rgb, deflate);
  test::write_file(dir.file("rle.bmp"), flat_rle_bmp(kSide, kSide));

  for (const char* name : {"flat.png", "arithmetic.jpg", "optimised-420.jpg", "flat.gif",
                           "lossy.webp", "lossless.webp", "deflate.tif", "rle.bmp"}) {
    SCOPED_TRACE(name);
    const auto stored = std::filesystem::file_size(dir.file(name));
    // 4,000,000 pixels divided by the stored size: how many pixels each stored byte of the flat
    // picture holds.
    std::cout << "[ measured ] " << name << ": " << std::uint64_t{kSide} * kSide / stored
              << " pixels a byte\n";
    // Each of these must still decode, so the declared-size check has to accept such ratios.
    EXPECT_EQ(outcome_of(dir.file(name)), "decoded 2000x2000");
  }
}

// --- Progressive JPEG scans ---

// A progressive scan script that refines every coefficient band bit by bit: valid, but with more
// scans than any encoder writes.
std::vector<jpeg_scan_info> endless_script(int components) {
  // With one component: 1 DC scan plus 63 bands × 10 bit steps gives 631 scans.
  std::vector<jpeg_scan_info> scans;
  jpeg_scan_info dc{};
  dc.comps_in_scan = components;
  for (int c = 0; c < components; ++c) dc.component_index[c] = c;
  scans.push_back(dc);
  for (int c = 0; c < components; ++c) {
    for (int band = 1; band <= 63; ++band) {
      // Each band first goes out with its lowest 9 bits dropped (Ah 0, Al 9), then is refined one
      // bit per scan down to bit 0 (Ah 1, Al 0).
      constexpr int kBits = 9;
      for (int bit = kBits; bit >= 0; --bit) {
        jpeg_scan_info ac{};
        ac.comps_in_scan = 1;
        ac.component_index[0] = c;
        ac.Ss = ac.Se = band;
        ac.Ah = bit == kBits ? 0 : bit + 1;
        ac.Al = bit;
        scans.push_back(ac);
      }
    }
  }
  return scans;
}

Bytes progressive_jpeg(const std::vector<jpeg_scan_info>& script) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  // An empty script asks for libjpeg's standard progressive script instead.
  if (script.empty()) {
    jpeg_simple_progression(&info);
  } else {
    // The encoder reads the script through this pointer while compressing; `script` lives until
    // the function returns.
    info.scan_info = script.data();
    info.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&info, TRUE);
  const Bytes pixels = test::pattern(16, 16, 1);
  while (info.next_scanline < 16) {
    // Rows of the 16 × 16 one-channel pattern, 16 bytes each.
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + info.next_scanline * 16);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

TEST(JpegScans, ThousandsOfScansAreRefused) {
  test::ScratchDir dir;
  const auto script = endless_script(1);
  // 631 scans with one component, past the 500 that the expected message names.
  ASSERT_GT(script.size(), 600u);
  test::write_file(dir.file("endless.jpg"), progressive_jpeg(script));
  EXPECT_EQ(outcome_of(dir.file("endless.jpg")), "Format error decoding JPEG: more than 500 scans");
  // The standard progressive script must still decode.
  test::write_file(dir.file("usual.jpg"), progressive_jpeg({}));
  EXPECT_EQ(outcome_of(dir.file("usual.jpg")), "decoded 16x16");
}

}  // namespace
}  // namespace morfanto::native::imaging
