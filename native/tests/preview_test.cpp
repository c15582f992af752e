// Thumbnails and LUT previews: their sizes, formats and failures.
#include "imaging/preview.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "decode_support.hpp"
#include "job_test_support.hpp"
#include "lut_test_support.hpp"

namespace morfanto::native::imaging::testing {
namespace {

// The JPEG bytes decoded to RGBA8, with the decoder's view of the file.
Image jpeg_pixels(const std::vector<std::uint8_t>& jpeg, const TempDir& dir) {
  // Every call writes to the same name, so each check overwrites the last one's file before
  // decoding it back from disk.
  const std::string path = dir.file("check.jpg");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  auto decoded = decode_with_metadata(path);
  EXPECT_TRUE(decoded.ok());
  // After a recorded decode failure an empty Image is returned, so the callers' size checks fail
  // instead of calling value() on an error.
  if (!decoded) return {};
  EXPECT_EQ(decoded->image.form, PixelForm::Rgb8);  // baseline JPEG, colour
  EXPECT_FALSE(decoded->icc.has_value());
  return to_rgba8(decoded->image).value();
}

// Worked sizes: photo 400 × 300 at width 32 gives 32 × 300·32/400 = 24; widths 5000 and 400 both
// keep 400 × 300, so nothing is enlarged; the 1001 × 3 strip at 100 would be 0.3 high and comes
// out 1; width 0 still yields a 1 × 1 picture.
TEST(Thumbnail, FitsTheWidthKeepingProportionsAndNeverEnlarges) {
  TempDir dir;
  write_picture(gradient(400, 300, PixelForm::Rgb8), dir.file("photo.png"));
  write_picture(gradient(1001, 3, PixelForm::Rgb8), dir.file("strip.png"));
  const struct {
    const char* file;
    std::uint32_t width;
    std::uint32_t out_width, out_height;
  } cases[] = {
      {"photo.png", 32, 32, 24},  {"photo.png", 5000, 400, 300}, {"photo.png", 400, 400, 300},
      {"strip.png", 100, 100, 1}, {"photo.png", 0, 1, 1},
  };
  for (const auto& c : cases) {
    auto jpeg = thumbnail(dir.file(c.file), c.width);
    ASSERT_TRUE(jpeg.ok()) << jpeg.error().full_text();
    const Image picture = jpeg_pixels(jpeg.value(), dir);
    EXPECT_EQ(picture.width, c.out_width) << c.file << " " << c.width;
    EXPECT_EQ(picture.height, c.out_height) << c.file << " " << c.width;
  }
}

TEST(Thumbnail, ShrinkingAveragesAndKeepsColours) {
  TempDir dir;
  // Left half red, right half blue: the shrunk picture keeps red on the left and blue on the right.
  write_picture(make_image(200, 100, PixelForm::Rgb8,
                           [](std::uint32_t x, std::uint32_t, int c) {
                             // Channel 0 is 255 only where x < 100, channel 2 only where x ≥ 100,
                             // and channel 1 is always 0, giving pure red on the left and pure
                             // blue on the right.
                             return (x < 100) == (c == 0) && c != 1 ? 255 : 0;
                           }),
                dir.file("halves.png"));
  auto jpeg = thumbnail(dir.file("halves.png"), 20);
  ASSERT_TRUE(jpeg.ok());
  const Image picture = jpeg_pixels(jpeg.value(), dir);
  ASSERT_EQ(picture.width, 20u);
  // At a scale of 10, output column 2 comes from source columns 20 to 30 and column 17 from 170 to
  // 180, far from the seam; the 230 and 25 bounds leave room for JPEG error and averaging.
  EXPECT_GT(rgba_at(picture, 2, 5)[0], 230);
  EXPECT_LT(rgba_at(picture, 2, 5)[2], 25);
  EXPECT_GT(rgba_at(picture, 17, 5)[2], 230);
  EXPECT_LT(rgba_at(picture, 17, 5)[0], 25);
}

TEST(Thumbnail, UprightAndTransparencyOnWhite) {
  TempDir dir;
  // Stored 40 × 20 with orientation 6: shown 20 × 40.
  const test::Bytes stored = test::encode_jpeg(40, 20, 3, test::pattern(40, 20, 3));
  test::write_file(
      dir.file("turned.jpg"),
      test::with_segments(stored, {{0xe1, test::with_exif_header(test::exif_block(6))}}));
  auto turned = thumbnail(dir.file("turned.jpg"), 640);
  ASSERT_TRUE(turned.ok()) << turned.error().full_text();
  const Image upright = jpeg_pixels(turned.value(), dir);
  EXPECT_EQ(upright.width, 20u);
  EXPECT_EQ(upright.height, 40u);

  write_picture(plain_picture(8, 8, 255, 0, 0, 0), dir.file("clear.png"));
  auto clear = thumbnail(dir.file("clear.png"), 640);
  ASSERT_TRUE(clear.ok());
  // The test expects this picture to come out near white in every sample (≥ 250), not in its
  // stored colour.
  for (const int sample : rgba_at(jpeg_pixels(clear.value(), dir), 3, 3)) EXPECT_GE(sample, 250);
}

TEST(Thumbnail, SourceFailuresNameTheFileAndTheCause) {
  TempDir dir;
  // The file exists but holds text, so opening succeeds and decoding fails.
  std::ofstream(dir.file("notes.png")) << "not an image\n";
  const struct {
    std::string path, error;
  } cases[] = {
      {dir.file("missing.png"), "Impossibile leggere " + dir.file("missing.png") +
                                    ": No such file or directory (os error 2)"},
      {dir.file("notes.png"), "Immagine danneggiata: " + dir.file("notes.png") + ": "},
  };
  for (const auto& c : cases) {
    auto thumb = thumbnail(c.path, 640);
    ASSERT_FALSE(thumb.ok());
    EXPECT_TRUE(thumb.error().full_text().starts_with(c.error)) << thumb.error().full_text();
  }
}

TEST(LutPreview, BeforeAndAfterTheTableAtTheSameSize) {
  TempDir dir;
  write_picture(gradient(300, 200, PixelForm::Rgba8), dir.file("sample.png"));
  std::ofstream(dir.file("invert.cube")) << lut::test::cube_text(9, [](float r, float g, float b) {
    return std::array<float, 3>{1 - r, 1 - g, 1 - b};
  });
  // A 300 × 200 source at width 90 gives 90 × 60 for both before and after.
  auto preview = lut_preview(dir.file("sample.png"), dir.file("invert.cube"), 90);
  ASSERT_TRUE(preview.ok()) << preview.error().full_text();
  const Image before = jpeg_pixels(preview->before, dir);
  const Image after = jpeg_pixels(preview->after, dir);
  ASSERT_EQ(before.width, 90u);
  ASSERT_EQ(before.height, 60u);
  ASSERT_EQ(after.width, 90u);
  ASSERT_EQ(after.height, 60u);
  for (const auto& [x, y] : {std::pair{5u, 5u}, {45u, 30u}, {85u, 55u}}) {
    for (int c = 0; c < 3; ++c) {
      // The table inverts each channel, so after ≈ 255 − before; the margin of 6 absorbs JPEG loss
      // and interpolation in the 9-point table.
      EXPECT_NEAR(rgba_at(after, x, y)[c], 255 - rgba_at(before, x, y)[c], 6) << x << "," << y;
    }
  }
}

TEST(LutPreview, FailuresNameTheirCause) {
  TempDir dir;
  write_picture(gradient(30, 20, PixelForm::Rgb8), dir.file("sample.png"));
  // A size-2 table needs 2³ = 8 rows and this one gives one.
  std::ofstream(dir.file("bad.cube")) << "LUT_3D_SIZE 2\n0 0 0\n";
  const struct {
    std::string image, cube, error;
  } cases[] = {
      {dir.file("sample.png"), dir.file("bad.cube"), "File .cube non valido"},
      {dir.file("sample.png"), dir.file("none.cube"),
       "Impossibile leggere " + dir.file("none.cube")},
      {dir.file("none.png"), dir.file("bad.cube"), "Impossibile leggere " + dir.file("none.png")},
  };
  for (const auto& c : cases) {
    auto preview = lut_preview(c.image, c.cube, 900);
    ASSERT_FALSE(preview.ok()) << c.error;
    EXPECT_TRUE(preview.error().full_text().starts_with(c.error)) << preview.error().full_text();
  }
}

}  // namespace
}  // namespace morfanto::native::imaging::testing
