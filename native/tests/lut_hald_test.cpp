// Writing identity HALD images and reading HALD images back into tables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/convert.hpp"
#include "imaging/decode.hpp"
#include "imaging/encode.hpp"
#include "lut/lut.hpp"
#include "temporary_folder.hpp"

namespace morfanto::native::lut::test {
namespace {

namespace fs = std::filesystem;
using imaging::Image;
using imaging::PixelForm;

// Each test gets its own fixture, and so its own temporary folder, so names() sees only what that
// test made.
class LutHald : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return folder_.file(name); }
  // Names in the folder (recursively), to see that no temporary file stays behind.
  std::vector<std::string> names() const {
    // The walk goes into subfolders, so created folders such as "nuova" and "nuova/cartella" are
    // listed along with the file.
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path()))
      found.push_back(fs::relative(entry.path(), folder_.path()).string());
    // Sorted so that the comparison with a literal list does not depend on the order the directory
    // walk returns.
    std::sort(found.begin(), found.end());
    return found;
  }
  // An 8-bit RGB picture whose pixel i has the colour (i, 2i, 3i) modulo 256.
  void write_rgb8(const std::string& path, std::uint32_t width, std::uint32_t height) const {
    // An ASSERT in a void helper only returns from the helper, so the calling test goes on and
    // fails at its own checks.
    auto image = imaging::new_image(width, height, PixelForm::Rgb8);
    ASSERT_TRUE(image);
    for (std::size_t i = 0; i < image->pixels.size(); ++i)
      image->pixels[i] = static_cast<std::uint8_t>((i / 3) * (i % 3 + 1));
    ASSERT_TRUE(imaging::save_by_extension(image.value(), path));
  }

  // Built with the fixture and used by file() and names().
  morfanto::test::TemporaryFolder folder_{"morfanto-hald-test-"};
};

std::array<std::uint16_t, 3> rgb16_at(const Image& image, std::uint32_t x, std::uint32_t y) {
  // Reads the byte buffer as 16-bit samples, three per pixel in row order, so it is meaningful
  // only for Rgb16 images; callers assert the form first.
  const auto* samples = reinterpret_cast<const std::uint16_t*>(image.pixels.data());
  const std::size_t at = (std::size_t{y} * image.width + x) * 3;
  return {samples[at], samples[at + 1], samples[at + 2]};
}

// Level 8 gives 8³ = 512 pixels a side and 8² = 64 steps per channel. Red changes with each pixel,
// green every 64 pixels, and blue every 64 × 64 = 4096 pixels, which is 8 rows of 512. One step is
// 65535 / 63 ≈ 1040.2, written as 1040.
TEST_F(LutHald, IdentityImageOfLevelEight) {
  const std::string path = file("nuova/cartella/identita.png");
  ASSERT_TRUE(hald_identity(path, 8));
  auto decoded = imaging::decode_with_metadata(path);
  ASSERT_TRUE(decoded) << decoded.error().full_text();
  const Image& image = decoded->image;
  ASSERT_EQ(image.width, 512u);
  ASSERT_EQ(image.height, 512u);
  ASSERT_EQ(image.form, PixelForm::Rgb16);
  using Rgb = std::array<std::uint16_t, 3>;
  EXPECT_EQ(rgb16_at(image, 0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(rgb16_at(image, 511, 511), (Rgb{65535, 65535, 65535}));
  EXPECT_EQ(rgb16_at(image, 1, 0), (Rgb{1040, 0, 0}));
  EXPECT_EQ(rgb16_at(image, 64, 0), (Rgb{0, 1040, 0}));
  EXPECT_EQ(rgb16_at(image, 0, 8), (Rgb{0, 0, 1040}));
  EXPECT_EQ(rgb16_at(image, 63, 0), (Rgb{65535, 0, 0}));
  // The missing folders were created, and nothing but the image stays in them.
  EXPECT_EQ(names(),
            (std::vector<std::string>{"nuova", "nuova/cartella", "nuova/cartella/identita.png"}));
}

// Written, then read back: the identity table, which leaves every colour as it is.
TEST_F(LutHald, IdentityReadsBackAsTheIdentityTable) {
  for (const std::uint32_t level : {2u, 4u, 8u}) {
    const std::string path = file("livello" + std::to_string(level) + ".png");
    ASSERT_TRUE(hald_identity(path, level));
    auto lut = hald_read(path);
    ASSERT_TRUE(lut) << lut.error().full_text();
    // A level-L image holds a table of L² entries per axis: level 2 gives 4, level 8 gives 64.
    const std::uint64_t n = std::uint64_t{level} * level;
    ASSERT_EQ(lut->size, n);
    ASSERT_EQ(lut->data.size(), n * n * n * 3);
    for (std::uint64_t b = 0; b < n; ++b)
      for (std::uint64_t g = 0; g < n; ++g)
        for (std::uint64_t r = 0; r < n; ++r) {
          // Red runs fastest, then green, then blue, the same order the ".cube" helpers write.
          const std::size_t at = ((b * n + g) * n + r) * 3;
          const std::uint64_t index[3] = {r, g, b};
          for (int c = 0; c < 3; ++c) {
            // Entry k is k × 65535 / (n − 1) rounded to a 16-bit sample, then scaled to 0..1. For
            // n = 4 and k = 1 this is 21845 / 65535.
            const float expected =
                static_cast<float>(std::round(static_cast<double>(index[c]) * 65535.0 /
                                              static_cast<double>(n - 1))) /
                65535.0f;
            ASSERT_EQ(lut->data[at + c], expected) << level << " " << r << " " << g << " " << b;
          }
        }
    std::vector<std::uint8_t> pixels;
    for (int v = 0; v < 256; ++v)
      pixels.insert(pixels.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                                   static_cast<std::uint8_t>(v * 7), 3});
    const std::vector<std::uint8_t> original = pixels;
    // Applying the read-back table to 256 varied colours must give back every byte, alpha
    // included.
    lut->apply_rgba8(pixels, 4);
    EXPECT_EQ(pixels, original) << "level " << level;
  }
}

TEST_F(LutHald, ReadsEightBitImagesAndRefusesWrongSizes) {
  write_rgb8(file("piccola.png"), 64, 64);
  auto small = hald_read(file("piccola.png"));
  ASSERT_TRUE(small) << small.error().full_text();
  // 64 × 64 is 4096 = 16³ pixels, so the table has 16 entries per axis.
  EXPECT_EQ(small->size, 16u);
  ASSERT_EQ(small->data.size(), 64u * 64 * 3);
  for (std::size_t i = 0; i < small->data.size(); i += 997) {
    // This recomputes write_rgb8's byte for sample i. The byte is widened ×257 so that 255 becomes
    // 65535. Every 997th sample is checked.
    const auto v = static_cast<std::uint8_t>((i / 3) * (i % 3 + 1));
    EXPECT_EQ(small->data[i], static_cast<float>(v * 257) / 65535.0f) << i;
  }

  write_rgb8(file("grande.png"), 600, 600);
  write_rgb8(file("rettangolo.png"), 512, 400);
  write_rgb8(file("uno.png"), 1, 1);
  // 600×600 is not the square of a cube's side; the message suggests 512×512.
  EXPECT_EQ(hald_read(file("grande.png")).error().full_text(),
            "Dimensione 600×600 non valida per una HALD: esportala a dimensione originale "
            "(512×512)");
  EXPECT_EQ(hald_read(file("rettangolo.png")).error().full_text(),
            "L'immagine deve essere quadrata (è 512×400): esportala senza ritagliare né "
            "ridimensionare");
  // A 1×1 image is read as a one-entry table.
  auto one = hald_read(file("uno.png"));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->size, 1u);
  EXPECT_EQ(one->data.size(), 3u);
  // Only the prefix is compared, since the system's wording follows it.
  EXPECT_TRUE(hald_read(file("manca.png"))
                  .error()
                  .full_text()
                  .starts_with("Impossibile leggere " + file("manca.png") + ": "));
}

// A failed write leaves neither a partial image under the chosen name nor a temporary file, and
// an image already there stays as it was.
TEST_F(LutHald, FailedWritesLeaveNothingBehind) {
  {
    std::ofstream(file("vecchia.jpg")) << "prima";
    // A regular file named "file", so a path beneath it fails with "Not a directory".
    std::ofstream(file("file")) << "non una cartella";
  }
  const struct {
    std::string path;
    std::uint32_t level;
    std::string error_start;
  } cases[] = {
      {file("vecchia.jpg"), 8, "Impossibile salvare l'immagine HALD: The JPEG encoder cannot"},
      {file("senza_estensione"), 8,
       "Impossibile salvare l'immagine HALD: The file extension of \"senza_estensione\" names no "
       "image format that can be written"},
      {file("file/sotto.png"), 8, file("file/sotto.png") + ": Not a directory (os error 20)"},
      {file("uno.png"), 1, "Livello HALD non valido: 1"},
      {file("zero.png"), 0, "Livello HALD non valido: 0"},
      // 22³ pixels a side would be larger than the decoder reads back; 1626³ overflows.
      {file("enorme.png"), 22, "Livello HALD non valido: 22"},
      {file("troppo.png"), 1626, "Livello HALD non valido: 1626"},
  };
  for (const auto& c : cases) {
    // Only the start of each error is compared, because the rest comes from the encoder or the
    // system.
    const Status written = hald_identity(c.path, c.level);
    ASSERT_FALSE(written) << c.path;
    EXPECT_TRUE(written.error().full_text().starts_with(c.error_start))
        << written.error().full_text();
  }
  // Neither a failed image nor a temporary file remains, and no folders were made.
  EXPECT_EQ(names(), (std::vector<std::string>{"file", "vecchia.jpg"}));
  std::ifstream old(file("vecchia.jpg"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "prima");
}

// As the file commands do: the old file keeps its mode, a symbolic link stays and its file gets
// the image, and the longest name a folder takes (255 bytes) works.
TEST_F(LutHald, ReplacesAnExistingFileWhenComplete) {
  // 251 'h' plus ".png" is the 255-byte name.
  const std::string name = std::string(251, 'h') + ".png";
  fs::create_directory(file("vere"));
  const std::string target = file("vere/" + name);
  { std::ofstream(target) << "vecchio contenuto"; }
  // The mode is set to 0600 before the write, so the later check shows that the replaced file kept
  // it.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_TRUE(hald_identity(target, 2));
  auto decoded = imaging::decode_with_metadata(target);
  ASSERT_TRUE(decoded) << decoded.error().full_text();
  // Level 2 gives 2³ = 8 pixels a side, so the old text was replaced by a real image.
  EXPECT_EQ(decoded->image.width, 8u);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // A relative link target, resolved from the link's own folder.
  fs::create_symlink("vere/" + name, file("collegamento.png"));
  { std::ofstream(target) << "vecchio contenuto"; }
  ASSERT_TRUE(hald_identity(file("collegamento.png"), 2));
  EXPECT_TRUE(fs::is_symlink(file("collegamento.png")));
  EXPECT_TRUE(imaging::decode_with_metadata(target));
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // No new file stays beside the target or the link.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), {}), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(file("vere")), {}), 1);
}

}  // namespace
}  // namespace morfanto::native::lut::test
