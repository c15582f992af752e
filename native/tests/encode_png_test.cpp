/*
 * Saves images as PNG through save and save_by_extension and inspects the file chunk by chunk to
 * check the encoder's choices. These are the filter for each row, zlib at maximum compression, the
 * colour type and depth in IHDR, and which chunks appear with and without an ICC profile.
 * chunks_of splits the file and checks every CRC with zlib. idat_stream joins the IDAT data and
 * inflate_all unpacks it, so row_filters can read each row's filter byte. Exact pixels are
 * confirmed by decoding with libpng and, for 16-bit RGB, with ffmpeg.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "encode_test_support.hpp"
#include "imaging/encode.hpp"

namespace morfanto::native::imaging {
namespace {

using testing::be32;
using testing::make_image;
using testing::read_bytes;
using testing::TempDir;

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// A chunk is a 4-byte big-endian length, a 4-byte type, the data and a CRC-32. A bad signature
// gives no chunks, and the final check requires the chunks to end exactly at the end of the file.
std::vector<Chunk> chunks_of(const std::vector<std::uint8_t>& png) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Chunk> chunks;
  if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return chunks;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::size_t length = be32(&png[at]);
    if (at + 12 + length > png.size()) break;
    Chunk chunk{std::string(png.begin() + at + 4, png.begin() + at + 8),
                {png.begin() + at + 8, png.begin() + at + 8 + length}};
    // The CRC covers the type bytes first, then the data.
    uLong crc = crc32(0, &png[at + 4], 4);
    // zlib's crc32 with a null buffer restarts from 0, so only non-empty data goes in.
    if (!chunk.data.empty())
      crc = crc32(crc, chunk.data.data(), static_cast<uInt>(chunk.data.size()));
    EXPECT_EQ(crc, be32(&png[at + 8 + length])) << chunk.type;
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size());
  return chunks;
}

// Runs of IDAT collapse into one entry, so order checks do not depend on how many IDAT chunks were
// written. Other repeated types are kept.
std::vector<std::string> types_of(const std::vector<Chunk>& chunks) {
  std::vector<std::string> types;
  for (const Chunk& c : chunks) {
    if (types.empty() || types.back() != c.type || c.type != "IDAT") types.push_back(c.type);
  }
  return types;
}

// With one spare byte, a stream one byte too long still inflates and the caller's size check shows
// it. A longer stream fails the Z_OK check instead.
std::vector<std::uint8_t> inflate_all(const std::vector<std::uint8_t>& packed, std::size_t size) {
  std::vector<std::uint8_t> out(size + 1);
  uLongf out_size = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &out_size, packed.data(), static_cast<uLong>(packed.size())),
            Z_OK);
  // uncompress sets out_size to the number of bytes actually written.
  out.resize(out_size);
  return out;
}

std::vector<std::uint8_t> idat_stream(const std::vector<Chunk>& chunks) {
  std::vector<std::uint8_t> joined;
  for (const Chunk& c : chunks) {
    if (c.type == "IDAT") joined.insert(joined.end(), c.data.begin(), c.data.end());
  }
  return joined;
}

// The filter type byte at the start of every row.
std::vector<int> row_filters(const std::vector<std::uint8_t>& png, std::size_t row_size,
                             std::uint32_t height) {
  // Each row is one filter byte followed by row_size bytes, so the raw stream holds (row_size + 1)
  // × height bytes.
  const auto raw = inflate_all(idat_stream(chunks_of(png)), (row_size + 1) * height);
  EXPECT_EQ(raw.size(), (row_size + 1) * height);
  std::vector<int> filters;
  // The bound stops the loop early if the stream came out short.
  for (std::uint32_t y = 0; y < height && (y + 1) * (row_size + 1) <= raw.size(); ++y) {
    filters.push_back(raw[y * (row_size + 1)]);
  }
  return filters;
}

std::vector<std::uint8_t> saved_png(const Image& image, IccProfile profile = std::nullopt) {
  TempDir dir;
  const std::string path = dir.file("out.png");
  auto saved = save(image, path, "png", 0, std::move(profile));
  EXPECT_TRUE(saved.ok()) << saved.error().full_text();
  return read_bytes(path);
}

// Rows of a two-pixel RGB image, each row's bytes given in full.
Image rows_image(const std::vector<std::vector<int>>& rows) {
  // Each row lists six bytes: R, G, B of pixel 0, then of pixel 1.
  return make_image(2, static_cast<std::uint32_t>(rows.size()), PixelForm::Rgb8,
                    [&](std::uint32_t x, std::uint32_t y, int c) { return rows[y][x * 3 + c]; });
}

// Filter numbers follow PNG: 1 Sub, 2 Up, 3 Average, 4 Paeth. Each score is the sum of the
// absolute filtered bytes taken as signed, and only the annotated rows are asserted.
TEST(PngFilters, EachRowTakesTheLowestScoreWithTiesToTheLaterFilter) {
  const Image image = rows_image({
      {10, 10, 10, 10, 10, 10},        // Sub 30 ties Paeth 30: Paeth
      {10, 10, 10, 10, 10, 10},        // Up scores 0 and is taken at once (Paeth would be 0 too)
      {0, 0, 0, 200, 200, 200},        // (sets up the next row)
      {100, 100, 100, 100, 100, 100},  // Up 600, Sub 300, Average 450, Paeth 600: Sub
      {100, 100, 100, 50, 50, 50},     // (sets up the next row)
      {50, 50, 50, 50, 50, 50},        // Up 150, Sub 150, Average 0: Average
  });
  const auto filters = row_filters(saved_png(image), 6, 6);
  ASSERT_EQ(filters.size(), 6u);
  EXPECT_EQ(filters[0], 4);
  EXPECT_EQ(filters[1], 2);
  EXPECT_EQ(filters[3], 1);
  EXPECT_EQ(filters[5], 3);
}

// Every filter scores 0 on all-zero data, and the expected 2 on every row, the first included,
// shows that Up is picked whenever it scores 0.
TEST(PngFilters, AllBlackPictureUsesUpOnEveryRow) {
  const Image black = make_image(5, 4, PixelForm::Rgba8, [](auto, auto, int) { return 0; });
  EXPECT_EQ(row_filters(saved_png(black), 20, 4), (std::vector<int>{2, 2, 2, 2}));
}

TEST(PngEncoding, ZlibStreamAtBestCompression) {
  const auto idat = idat_stream(chunks_of(saved_png(testing::gradient(40, 30, PixelForm::Rgb8))));
  // The first two bytes are the zlib header, CMF and FLG.
  ASSERT_GE(idat.size(), 2u);
  EXPECT_EQ(idat[0], 0x78);    // deflate, 32 KiB window
  EXPECT_EQ(idat[1] >> 6, 3);  // FLEVEL 3: maximum compression
}

struct ColourTypeCase {
  const char* name;
  Image image;
  int colour_type;
};

class PngColourType : public ::testing::TestWithParam<ColourTypeCase> {};

// IHDR must come first, with 13 bytes: width, height, bit depth, colour type, compression, filter
// and interlace. Colour type 2 is RGB and 6 is RGBA.
TEST_P(PngColourType, RgbOnlyWhenEveryAlphaIsOpaque) {
  const ColourTypeCase& c = GetParam();
  const auto chunks = chunks_of(saved_png(c.image));
  ASSERT_FALSE(chunks.empty());
  ASSERT_EQ(chunks[0].type, "IHDR");
  const auto& ihdr = chunks[0].data;
  ASSERT_EQ(ihdr.size(), 13u);
  EXPECT_EQ(be32(&ihdr[0]), c.image.width);
  EXPECT_EQ(be32(&ihdr[4]), c.image.height);
  EXPECT_EQ(ihdr[8], 8);  // bit depth
  EXPECT_EQ(ihdr[9], c.colour_type);
  EXPECT_EQ(ihdr[12], 0);  // no interlacing
}

// Builds a 3 × 2 RGBA8 picture that is opaque except for pixel px (row-major index), which gets
// the given alpha.
Image with_alpha_at(std::uint32_t px, int alpha) {
  return make_image(3, 2, PixelForm::Rgba8, [=](std::uint32_t x, std::uint32_t y, int c) {
    return c == 3 ? (y * 3 + x == px ? alpha : 255) : static_cast<int>(x * 40 + c);
  });
}

// Grey input is written as RGB, type 2, not as PNG greyscale. 65000 / 257 ≈ 253 in 8 bits, so that
// picture keeps its alpha.
INSTANTIATE_TEST_SUITE_P(
    Cases, PngColourType,
    ::testing::Values(
        ColourTypeCase{"opaque_rgba", with_alpha_at(4, 255), 2},
        ColourTypeCase{"one_alpha_254", with_alpha_at(4, 254), 6},
        ColourTypeCase{"grey",
                       make_image(3, 2, PixelForm::Grey8, [](auto, auto, int) { return 9; }), 2},
        // 65534 becomes 255 in 8 bits, so the picture counts as opaque.
        ColourTypeCase{"rgba16_nearly_opaque",
                       make_image(2, 2, PixelForm::Rgba16,
                                  [](auto, auto, int c) { return c == 3 ? 65534 : 1000; }),
                       2},
        ColourTypeCase{"rgba16_translucent",
                       make_image(2, 2, PixelForm::Rgba16,
                                  [](auto, auto, int c) { return c == 3 ? 65000 : 1000; }),
                       6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngEncoding, ProfileGoesIntoOneIccpChunkAndNothingElseIsAdded) {
  std::vector<std::uint8_t> profile(3000);
  for (std::size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<std::uint8_t>(i % 97);
  const auto chunks = chunks_of(saved_png(testing::gradient(8, 8, PixelForm::Rgba8), profile));
  EXPECT_EQ(types_of(chunks), (std::vector<std::string>{"IHDR", "iCCP", "IDAT", "IEND"}));
  ASSERT_GE(chunks.size(), 2u);
  const auto& iccp = chunks[1].data;
  // The iCCP data holds the profile name "_", its zero terminator, compression method 0, then the
  // zlib stream of the profile.
  ASSERT_GT(iccp.size(), 3u);
  EXPECT_EQ(iccp[0], '_');
  EXPECT_EQ(iccp[1], 0);
  EXPECT_EQ(iccp[2], 0);
  EXPECT_EQ(inflate_all({iccp.begin() + 3, iccp.end()}, profile.size()), profile);

  // With no profile, no iCCP chunk is written.
  const auto plain = chunks_of(saved_png(testing::gradient(8, 8, PixelForm::Rgba8)));
  EXPECT_EQ(types_of(plain), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

TEST(PngEncoding, LibpngReadsTheExactPixels) {
  // Large enough for several IDAT chunks, with noise that defeats compression.
  std::uint32_t seed = 12345;
  const Image source = make_image(300, 200, PixelForm::Rgba8, [&](auto, auto, int) {
    // A fixed linear congruential generator gives the same noise on every run.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0xFF);
  });
  const auto bytes = saved_png(source);
  int idat_count = 0;
  for (const Chunk& c : chunks_of(bytes)) idat_count += c.type == "IDAT";
  // More than one IDAT shows that the data was split across chunks.
  EXPECT_GT(idat_count, 1);

  // libpng's simplified API decodes to RGBA, so the bytes compare directly with the source.
  png_image decoded{};
  decoded.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&decoded, bytes.data(), bytes.size()))
      << decoded.message;
  decoded.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(decoded));
  ASSERT_TRUE(png_image_finish_read(&decoded, nullptr, pixels.data(), 0, nullptr))
      << decoded.message;
  EXPECT_EQ(decoded.width, 300u);
  EXPECT_EQ(decoded.height, 200u);
  EXPECT_EQ(pixels, source.pixels);
}

TEST(PngEncoding, SixteenBitRgbBySaveByExtension) {
  TempDir dir;
  // The upper-case ".PNG" extension still selects PNG.
  const std::string path = dir.file("hald.PNG");
  const Image source =
      make_image(5, 3, PixelForm::Rgb16, [](std::uint32_t x, std::uint32_t y, int c) {
        return static_cast<int>((x * 13000 + y * 700 + static_cast<std::uint32_t>(c) * 3) % 65536);
      });
  auto saved = save_by_extension(source, path);
  ASSERT_TRUE(saved.ok()) << saved.error().full_text();
  const auto chunks = chunks_of(read_bytes(path));
  ASSERT_FALSE(chunks.empty());
  // Bit depth 16 and colour type 2: RGB is kept at 16 bits and not narrowed.
  EXPECT_EQ(chunks[0].data[8], 16);
  EXPECT_EQ(chunks[0].data[9], 2);
  // rgb48le is little-endian 16-bit RGB, which matches the source buffer's bytes on a
  // little-endian host.
  const auto decoded = testing::run_command("ffmpeg -v error -nostdin -i '" + path +
                                            "' -f rawvideo -pix_fmt rgb48le -");
  ASSERT_EQ(decoded.status, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(decoded.out.begin(), decoded.out.end()), source.pixels);
}

}  // namespace
}  // namespace morfanto::native::imaging
