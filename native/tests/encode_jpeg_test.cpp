/*
 * Saves images as baseline JPEG through save or encode_jpeg and parses the header segments to
 * check the exact byte layout. The expected layout has a fixed segment order, a JFIF 1.02 APP0,
 * and three components each sampled 1 × 1. It also has quantisation tables scaled from the Annex K
 * examples by quality, the four typical Annex K Huffman tables, and ICC profiles split across
 * numbered APP2 segments. header_segments walks the segments from SOI through SOS, and markers and
 * with_marker pick out what each test compares. Further tests check side and profile limits, a
 * round trip through ffmpeg, and that transparency is flattened onto white.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "encode_test_support.hpp"
#include "imaging/encode.hpp"

namespace morfanto::native::imaging {
namespace {

using testing::be16;
using testing::gradient;
using testing::make_image;
using testing::read_bytes;
using testing::TempDir;

struct Segment {
  std::uint8_t marker;
  std::vector<std::uint8_t> payload;  // after the length field
};

// The marker segments from SOI up to and including SOS.
std::vector<Segment> header_segments(const std::vector<std::uint8_t>& jpeg) {
  std::vector<Segment> segments;
  // Data that does not start with SOI (FF D8) yields no segments, so every later comparison fails.
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return segments;
  // SOI has no length field, so it is recorded with an empty payload.
  segments.push_back({0xD8, {}});
  std::size_t at = 2;
  // A segment is FF, the marker, a big-endian length that counts itself, then the payload. A byte
  // other than FF, or a length that runs past the end, stops the walk.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::uint8_t marker = jpeg[at + 1];
    const std::size_t length = be16(&jpeg[at + 2]);
    if (at + 2 + length > jpeg.size()) break;
    // The payload runs from at + 4 to at + 2 + length, which is length − 2 bytes with the length
    // field skipped.
    segments.push_back({marker, {jpeg.begin() + at + 4, jpeg.begin() + at + 2 + length}});
    at += 2 + length;
    // Entropy-coded data follows SOS and has no segment structure, so parsing stops there.
    if (marker == 0xDA) break;
  }
  return segments;
}

std::vector<std::uint8_t> markers(const std::vector<Segment>& segments) {
  std::vector<std::uint8_t> out;
  for (const Segment& s : segments) out.push_back(s.marker);
  return out;
}

std::vector<Segment> with_marker(const std::vector<Segment>& segments, std::uint8_t marker) {
  std::vector<Segment> out;
  for (const Segment& s : segments) {
    if (s.marker == marker) out.push_back(s);
  }
  return out;
}

Image opaque_picture() { return gradient(24, 16, PixelForm::Rgba8); }

// Each call uses its own TempDir, and format lets a test pass an alias such as "jpg".
std::vector<std::uint8_t> saved_jpeg(const Image& image, std::uint8_t quality, IccProfile profile,
                                     const std::string& format = "jpeg") {
  TempDir dir;
  const std::string path = dir.file("out.jpg");
  auto saved = save(image, path, format, quality, std::move(profile));
  EXPECT_TRUE(saved.ok()) << saved.error().full_text();
  return read_bytes(path);
}

TEST(JpegEncoding, SegmentsComeInTheFixedOrder) {
  const std::vector<std::uint8_t> with_profile =
      saved_jpeg(opaque_picture(), 80, std::vector<std::uint8_t>(100, 7));
  // The expected order is SOI, APP0, APP2 for the profile, SOF0, two DQT, four DHT, then SOS, and
  // the file must end with EOI (FF D9).
  EXPECT_EQ(markers(header_segments(with_profile)),
            (std::vector<std::uint8_t>{0xD8, 0xE0, 0xE2, 0xC0, 0xDB, 0xDB, 0xC4, 0xC4, 0xC4, 0xC4,
                                       0xDA}));
  ASSERT_GE(with_profile.size(), 2u);
  EXPECT_EQ(with_profile[with_profile.size() - 2], 0xFF);
  EXPECT_EQ(with_profile.back(), 0xD9);

  // encode_jpeg takes no profile, so the in-memory stream has no APP2.
  auto in_memory = encode_jpeg(opaque_picture(), 80);
  ASSERT_TRUE(in_memory.ok()) << in_memory.error().full_text();
  EXPECT_EQ(
      markers(header_segments(in_memory.value())),
      (std::vector<std::uint8_t>{0xD8, 0xE0, 0xC0, 0xDB, 0xDB, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
  EXPECT_EQ(in_memory->back(), 0xD9);
}

TEST(JpegEncoding, JfifVersionIs102WithAspectRatioOnly) {
  const auto segments = header_segments(saved_jpeg(opaque_picture(), 75, std::nullopt, "jpg"));
  const auto app0 = with_marker(segments, 0xE0);
  ASSERT_EQ(app0.size(), 1u);
  // The payload is "JFIF" and a zero, version 1.02, units 0 (aspect ratio only), X and Y density
  // 1, and a 0 × 0 thumbnail.
  EXPECT_EQ(app0[0].payload,
            (std::vector<std::uint8_t>{'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0}));
}

TEST(JpegEncoding, ThreeComponentsSampledOneByOne) {
  const auto segments = header_segments(saved_jpeg(gradient(300, 2, PixelForm::Rgb8), 75, {}));
  const auto sof = with_marker(segments, 0xC0);
  // Width 300 is 0x012C, stored as the bytes 1 and 44. 0x11 is one horizontal and one vertical
  // sample. Y uses quantisation table 0, and Cb and Cr use table 1.
  ASSERT_EQ(sof.size(), 1u);
  // Precision 8, height 2, width 300, then (id, sampling, quantisation table) per component.
  EXPECT_EQ(sof[0].payload,
            (std::vector<std::uint8_t>{8, 0, 2, 1, 44, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1}));
  // The trailing 0 is the successive-approximation byte, which is 0 in baseline.
  const auto sos = with_marker(segments, 0xDA);
  ASSERT_EQ(sos.size(), 1u);
  // Y with Huffman tables 0/0, Cb and Cr with 1/1; spectral selection 0..63.
  EXPECT_EQ(sos[0].payload, (std::vector<std::uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
}

// ITU-T T.81 Annex K, tables K.1 and K.2, in natural (row) order.
constexpr std::array<int, 64> kLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> kChrominance = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Natural-order position of each zig-zag position, as DQT stores the entries.
constexpr std::array<int, 64> kZigZag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Below 50 the scale is 5000 / q, otherwise it is 200 − 2q. Each entry is (base × scale + 50) /
// 100, clamped to 1..255, and entries follow the table-id byte in zig-zag order. For example, q =
// 75 gives scale 50, so the luminance top-left 16 becomes (800 + 50) / 100 = 8.
std::vector<std::uint8_t> expected_dqt(int table_id, const std::array<int, 64>& table, int q) {
  const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
  std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(table_id)};
  for (int k = 0; k < 64; ++k) {
    // kZigZag[k] is the natural position of the k-th zig-zag entry.
    const int value = (table[kZigZag[k]] * scale + 50) / 100;
    payload.push_back(static_cast<std::uint8_t>(value < 1 ? 1 : value > 255 ? 255 : value));
  }
  return payload;
}

// requested is passed to save, and effective is the quality the tables must reflect: 0 is raised
// to 1 and 200 is lowered to 100.
struct QualityCase {
  int requested;
  int effective;
};

class JpegQuantisation : public ::testing::TestWithParam<QualityCase> {};

TEST_P(JpegQuantisation, AnnexKTablesScaledByQuality) {
  const QualityCase c = GetParam();
  const auto dqt = with_marker(
      header_segments(saved_jpeg(opaque_picture(), static_cast<std::uint8_t>(c.requested), {})),
      0xDB);
  // There are two DQT segments, luminance (id 0) then chrominance (id 1).
  ASSERT_EQ(dqt.size(), 2u);
  EXPECT_EQ(dqt[0].payload, expected_dqt(0, kLuminance, c.effective));
  EXPECT_EQ(dqt[1].payload, expected_dqt(1, kChrominance, c.effective));
}

INSTANTIATE_TEST_SUITE_P(Qualities, JpegQuantisation,
                         ::testing::Values(QualityCase{1, 1}, QualityCase{0, 1},
                                           QualityCase{10, 10}, QualityCase{49, 49},
                                           QualityCase{50, 50}, QualityCase{82, 82},
                                           QualityCase{100, 100}, QualityCase{200, 100}));

TEST(JpegEncoding, QualityFiftyGivesThePrintedTablesAndHundredGivesOnes) {
  const auto at50 = with_marker(header_segments(saved_jpeg(opaque_picture(), 50, {})), 0xDB);
  ASSERT_EQ(at50.size(), 2u);
  // At quality 50 the scale is 100, so the entries equal the printed tables. payload[1] is the
  // first zig-zag luminance entry, 16, and payload[64] is the last chrominance entry, 99. At 100
  // the scale is 0, and every entry clamps up to 1.
  EXPECT_EQ(at50[0].payload[1], 16);  // K.1 top left
  EXPECT_EQ(at50[1].payload[64], 99);
  const auto at100 = with_marker(header_segments(saved_jpeg(opaque_picture(), 100, {})), 0xDB);
  ASSERT_EQ(at100.size(), 2u);
  for (const Segment& s : at100) {
    EXPECT_EQ(std::vector<std::uint8_t>(s.payload.begin() + 1, s.payload.end()),
              std::vector<std::uint8_t>(64, 1));
  }
}

TEST(JpegEncoding, TypicalHuffmanTablesOfAnnexK) {
  const auto dht = with_marker(header_segments(saved_jpeg(opaque_picture(), 75, {})), 0xC4);
  ASSERT_EQ(dht.size(), 4u);
  // Class/destination byte and the 16 code-length counts of K.3, K.4, K.5 and K.6.
  const std::vector<std::vector<std::uint8_t>> expected = {
      {0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
      {0x10, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D},
      {0x01, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
      {0x11, 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}};
  std::vector<std::vector<std::uint8_t>> heads;
  // The first 17 bytes are the class/destination byte and the 16 counts of codes per bit length.
  for (const Segment& s : dht) heads.emplace_back(s.payload.begin(), s.payload.begin() + 17);
  // Sorting by destination and then class gives DC0, AC0, DC1, AC1 (0x00, 0x10, 0x01, 0x11),
  // whatever order the encoder wrote them in.
  std::sort(heads.begin(), heads.end(), [](const auto& a, const auto& b) {
    return (a[0] & 0x0F) != (b[0] & 0x0F) ? (a[0] & 0x0F) < (b[0] & 0x0F) : a[0] < b[0];
  });
  EXPECT_EQ(heads, expected);
}

class JpegIccProfile : public ::testing::TestWithParam<std::size_t> {};

TEST_P(JpegIccProfile, SplitIntoNumberedApp2Segments) {
  const std::size_t size = GetParam();
  std::vector<std::uint8_t> profile(size);
  // The bytes vary, so a piece that is dropped, repeated or out of order changes the joined
  // result.
  for (std::size_t i = 0; i < size; ++i) profile[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  const auto app2 = with_marker(header_segments(saved_jpeg(opaque_picture(), 90, profile)), 0xE2);
  // Each APP2 holds at most 65519 profile bytes: 65535 less 2 length, 12 signature and 2 sequence
  // bytes. So 65519 bytes take 1 piece, 65520 take 2, and 2·65519 + 10 take 3.
  const std::size_t pieces = (size + 65518) / 65519;
  ASSERT_EQ(app2.size(), pieces);
  std::vector<std::uint8_t> joined;
  const std::string signature("ICC_PROFILE\0", 12);
  for (std::size_t i = 0; i < app2.size(); ++i) {
    const auto& payload = app2[i].payload;
    ASSERT_GT(payload.size(), 14u);
    EXPECT_EQ(std::string(payload.begin(), payload.begin() + 12), signature);
    // Byte 12 is the 1-based piece number, and byte 13 is the total count.
    EXPECT_EQ(payload[12], i + 1);
    EXPECT_EQ(payload[13], pieces);
    EXPECT_LE(payload.size() - 14, 65519u);
    joined.insert(joined.end(), payload.begin() + 14, payload.end());
  }
  EXPECT_EQ(joined, profile);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpegIccProfile,
                         ::testing::Values(std::size_t{1}, std::size_t{65519}, std::size_t{65520},
                                           std::size_t{2 * 65519 + 10}));

// The piece count is one byte, so 255 pieces is the most. One byte more is refused with exactly
// this text, and the output file has already been created.
TEST(JpegEncoding, ProfileNeedingMoreThan255PiecesIsRefused) {
  TempDir dir;
  const std::string path = dir.file("big.jpg");
  auto saved =
      save(opaque_picture(), path, "jpeg", 80, std::vector<std::uint8_t>(255 * 65519 + 1, 1));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().full_text(), "ICC profile too large");
  EXPECT_TRUE(std::filesystem::exists(path));

  // The largest profile that fits still goes through, in 255 pieces.
  auto largest =
      save(opaque_picture(), path, "jpeg", 80, std::vector<std::uint8_t>(255 * 65519, 1));
  ASSERT_TRUE(largest.ok()) << largest.error().full_text();
  EXPECT_EQ(with_marker(header_segments(read_bytes(path)), 0xE2).size(), 255u);
}

TEST(JpegEncoding, SideOutOfRangeFailsAndLeavesAnEmptyFile) {
  TempDir dir;
  // 65501 is rejected as well as 70000, and both messages must mention "65".
  for (const std::uint32_t width : {70000u, 65501u}) {
    const std::string path = dir.file("wide" + std::to_string(width) + ".jpg");
    auto saved = save(make_image(width, 1, PixelForm::Rgba8, [](auto, auto, int) { return 255; }),
                      path, "jpeg", 80, {});
    ASSERT_FALSE(saved.ok()) << width;
    EXPECT_NE(saved.error().full_text().find("65"), std::string::npos) << saved.error().full_text();
    ASSERT_TRUE(std::filesystem::exists(path));
    // A failed save leaves a zero-byte file rather than no file.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
  }
  // encode_jpeg refuses the same side, with no file involved.
  auto in_memory =
      encode_jpeg(make_image(70000, 1, PixelForm::Rgb8, [](auto, auto, int) { return 0; }), 80);
  EXPECT_FALSE(in_memory.ok());
}

TEST(JpegEncoding, DecodesBackCloseToTheSource) {
  TempDir dir;
  const Image source = gradient(64, 48, PixelForm::Rgb8);
  const std::string path = dir.file("round.jpeg");
  ASSERT_TRUE(save(source, path, "jpeg", 95, {}).ok());
  const auto decoded = testing::ffmpeg_rgba(path);
  ASSERT_EQ(decoded.size(), std::size_t{64} * 48 * 4);
  int worst = 0;
  for (std::size_t p = 0; p < std::size_t{64} * 48; ++p) {
    for (int c = 0; c < 3; ++c) {
      worst = std::max(worst, std::abs(decoded[p * 4 + c] - source.pixels[p * 3 + c]));
    }
  }
  // At quality 95, no decoded channel may differ from the source by more than 10.
  EXPECT_LE(worst, 10);
}

TEST(JpegEncoding, TransparencyIsFlattenedOnWhite) {
  // Left half (255, 0, 0, 128), right half fully transparent blue.
  const Image source = make_image(32, 16, PixelForm::Rgba8, [](std::uint32_t x, auto, int c) {
    if (x < 16) return c == 0 ? 255 : c == 3 ? 128 : 0;
    return c == 2 ? 255 : 0;
  });
  // Quality 100 keeps quantisation error small, so colours can be checked to within 4.
  auto bytes = encode_jpeg(source, 100);
  ASSERT_TRUE(bytes.ok());
  TempDir dir;
  const std::string path = dir.file("flat.jpg");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
  }
  const auto decoded = testing::ffmpeg_rgba(path);
  ASSERT_EQ(decoded.size(), std::size_t{32} * 16 * 4);
  const auto near = [&](std::size_t x, std::size_t y, std::array<int, 3> want) {
    const std::uint8_t* p = &decoded[(y * 32 + x) * 4];
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want[c], 4) << x << "," << y << " channel " << c;
  };
  // Red at half alpha flattens to (255, 127, 127), and clear blue becomes white; both sample
  // points lie well inside their halves.
  near(4, 8, {255, 127, 127});
  near(28, 8, {255, 255, 255});
}

}  // namespace
}  // namespace morfanto::native::imaging
