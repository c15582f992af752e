// Embedded ICC profiles come back byte for byte; a damaged one is dropped without an error.
#include <gtest/gtest.h>

#include "decode_support.hpp"
#include "imaging/decode.hpp"

namespace morfanto::native::imaging {
namespace {

using test::Bytes;

TEST(IccProfile, SixteenBitRgbaPngKeepsDepthAndProfile) {
  test::ScratchDir dir;
  // A 3000-byte profile is embedded in a 16-bit RGBA PNG. Both the profile bytes and the 16-bit
  // depth must survive the decode.
  const Bytes profile = test::icc_profile(3000);
  const Bytes pixels = test::pattern16(5, 4, 4);
  test::PngOptions options;
  options.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  options.bit_depth = 16;
  options.icc = profile;
  const std::string path = dir.file("deep.png");
  test::write_png(path, 5, 4, pixels, options);

  auto result = decode_with_metadata(path);
  ASSERT_TRUE(result.ok()) << result.error().full_text();
  EXPECT_EQ(result.value().image.form, PixelForm::Rgba16);
  EXPECT_EQ(result.value().image.pixels, pixels);
  ASSERT_TRUE(result.value().icc.has_value());
  EXPECT_EQ(*result.value().icc, profile);
}

TEST(IccProfile, JpegJoinsApp2SegmentsInSequenceOrder) {
  test::ScratchDir dir;
  const Bytes jpeg = test::encode_jpeg(8, 8, 3, test::pattern(8, 8, 3));
  struct Case {
    const char* name;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::size_t>> pieces;  // [begin, end) per sequence number
    std::vector<int> order;                                   // sequence numbers as stored
  };
  // No single APP2 segment can carry 150000 bytes, because a JPEG segment length is a 16-bit
  // field. That profile is therefore split into three pieces.
  const std::vector<Case> cases = {
      {"one segment", 600, {{0, 600}}, {1}},
      {"three segments stored out of order", 900, {{0, 300}, {300, 700}, {700, 900}}, {2, 3, 1}},
      {"a profile larger than one segment holds",
       150000,
       {{0, 65000}, {65000, 130000}, {130000, 150000}},
       {3, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes profile = test::icc_profile(c.size);
    std::vector<std::pair<int, Bytes>> segments;
    for (const int sequence : c.order) {
      // Segments are stored in the order listed. Each sequence number selects its own piece: with
      // order {2, 3, 1}, bytes [300, 700) are stored first.
      const auto [begin, end] = c.pieces[static_cast<std::size_t>(sequence - 1)];
      // 0xe2 is the APP2 marker. Every chunk carries its sequence number and the total count of
      // pieces.
      segments.emplace_back(
          0xe2, test::icc_chunk(profile, begin, end, sequence, static_cast<int>(c.pieces.size())));
    }
    const std::string path = dir.file("profiled.jpg");
    test::write_file(path, test::with_segments(jpeg, segments));
    auto result = decode_with_metadata(path);
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    ASSERT_TRUE(result.value().icc.has_value());
    EXPECT_EQ(*result.value().icc, profile);
  }
}

TEST(IccProfile, JpegWithAMissingSegmentHasNoProfile) {
  test::ScratchDir dir;
  const Bytes profile = test::icc_profile(900);
  // Only segments 1 and 3 of 3 are present, so the profile cannot be rebuilt.
  const Bytes jpeg = test::with_segments(test::encode_jpeg(8, 8, 3, test::pattern(8, 8, 3)),
                                         {{0xe2, test::icc_chunk(profile, 0, 300, 1, 3)},
                                          {0xe2, test::icc_chunk(profile, 700, 900, 3, 3)}});
  const std::string path = dir.file("broken-profile.jpg");
  test::write_file(path, jpeg);
  auto result = decode_with_metadata(path);
  // A broken profile is dropped, yet the decode still succeeds and the image keeps its size.
  ASSERT_TRUE(result.ok()) << result.error().full_text();
  EXPECT_FALSE(result.value().icc.has_value());
  EXPECT_EQ(result.value().image.width, 8u);
}

TEST(IccProfile, WebPAndTiffCarryTheirProfiles) {
  test::ScratchDir dir;
  const Bytes profile = test::icc_profile(1234);
  const Bytes pixels = test::pattern(4, 3, 3);

  // The lossless WebP carries the profile as an extra chunk, and the second optional chunk is left
  // out.
  test::write_file(
      dir.file("profiled.webp"),
      test::webp_with_chunks(test::encode_webp(4, 3, pixels, false, true), profile, std::nullopt));
  // Default TIFF options plus an embedded profile.
  test::TiffOptions tiff;
  tiff.icc = profile;
  test::write_tiff(dir.file("profiled.tif"), 4, 3, pixels, tiff);

  for (const char* name : {"profiled.webp", "profiled.tif"}) {
    SCOPED_TRACE(name);
    auto result = decode_with_metadata(dir.file(name));
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    // Both files store their pixels exactly, so the profile must not change them.
    EXPECT_EQ(result.value().image.pixels, pixels);
    ASSERT_TRUE(result.value().icc.has_value());
    EXPECT_EQ(*result.value().icc, profile);
  }
}

TEST(IccProfile, AbsentWhenTheFileHasNone) {
  test::ScratchDir dir;
  const Bytes pixels = test::pattern(4, 3, 3);
  // Each file is written with default options and no profile, one per format.
  test::write_png(dir.file("plain.png"), 4, 3, pixels, {});
  test::write_file(dir.file("plain.jpg"), test::encode_jpeg(4, 3, 3, pixels));
  test::write_file(dir.file("plain.webp"), test::encode_webp(4, 3, pixels, false, true));
  test::write_tiff(dir.file("plain.tif"), 4, 3, pixels, {});
  for (const char* name : {"plain.png", "plain.jpg", "plain.webp", "plain.tif"}) {
    SCOPED_TRACE(name);
    auto result = decode_with_metadata(dir.file(name));
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    // No profile in the file must give an empty icc, not an empty profile.
    EXPECT_FALSE(result.value().icc.has_value());
  }
}

}  // namespace
}  // namespace morfanto::native::imaging
