// What an image job leaves on disk: the output only once complete, the source's colour profile
// unless stripped, the graded colours of a look-up table, and nothing after a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "decode_support.hpp"
#include "job_test_support.hpp"
#include "lut_test_support.hpp"

namespace morfanto::native::imaging::testing {
namespace {

namespace fs = std::filesystem;

// Names of the folder's entries, sorted, so comparisons do not depend on the order the directory
// yields them.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Only input, output and format are set, so size, profile and JPEG quality come from the defaults;
// the source's 600-byte profile must reach the output unchanged.
TEST(JobOutput, OnlyInputOutputAndFormatGiveTheDefaults) {
  TempDir dir;
  write_picture(gradient(64, 48, PixelForm::Rgb8), dir.file("in.png"), test::icc_profile(600));
  ImageJob job;
  job.input = dir.file("in.png");
  job.output = dir.file("out.jpg");
  job.format = "jpg";
  const auto done = process(job);
  ASSERT_TRUE(done.ok()) << done.error().full_text();
  auto out = decode_with_metadata(dir.file("out.jpg"));
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out->image.width, 64u);
  EXPECT_EQ(out->image.height, 48u);
  EXPECT_EQ(out->icc, test::icc_profile(600));
  // Quality 85: the first luminance table entry of Annex K (16) scaled by 200 − 2 × 85.
  const auto bytes = read_bytes(dir.file("out.jpg"));
  // The first quantisation table segment: two marker bytes, two length bytes and one
  // precision-and-table byte, so at[5] is the first table entry.
  const std::uint8_t dqt[] = {0xFF, 0xDB};
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(dqt), std::end(dqt));
  ASSERT_NE(at, bytes.end());
  // (16 × 30 + 50) / 100 = 530 / 100 = 5 in integer division; the added 50 rounds to nearest.
  EXPECT_EQ(at[5], (16 * 30 + 50) / 100);
  // Only the input and the output remain, with no temporary file beside them.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in.png", "out.jpg"}));
}

TEST(JobOutput, StripMetadataLeavesTheProfileOut) {
  TempDir dir;
  write_picture(gradient(8, 8, PixelForm::Rgb8), dir.file("in.png"), test::icc_profile(300));
  // Both "png" and "jpeg" are tried, each with and without stripping; the profile must be present
  // exactly when strip is false.
  for (const char* format : {"png", "jpeg"}) {
    for (const bool strip : {false, true}) {
      ImageJob job = png_job(dir.file("in.png"), dir.file("out." + std::string(format)));
      job.format = format;
      job.strip_metadata = strip;
      ASSERT_TRUE(process(job).ok());
      auto out = decode_with_metadata(job.output);
      ASSERT_TRUE(out.ok());
      EXPECT_EQ(out->icc.has_value(), !strip) << format << " strip " << strip;
    }
  }
}

// A plain 4×4 picture with alpha 77 through a five-point table: (200, 100, 0) must come out (0,
// 100, 200) with alpha kept.
TEST(JobOutput, TheTableGradesTheColoursBeforeTheFilters) {
  TempDir dir;
  write_picture(plain_picture(4, 4, 200, 100, 0, 77), dir.file("in.png"));
  // Swaps red and blue.
  std::ofstream(dir.file("swap.cube")) << lut::test::cube_text(5, [](float r, float g, float b) {
    return std::array<float, 3>{b, g, r};
  });
  ImageJob job = png_job(dir.file("in.png"), dir.file("out.png"));
  job.lut = dir.file("swap.cube");
  ASSERT_TRUE(process(job).ok());
  EXPECT_EQ(rgba_at(read_rgba(dir.file("out.png")), 2, 2), (std::vector<int>{0, 100, 200, 77}));
  // Negate comes after the table: (0, 100, 200) becomes (255, 155, 55).
  job.filters = Filters{};
  job.filters->negate = true;
  ASSERT_TRUE(process(job).ok());
  EXPECT_EQ(rgba_at(read_rgba(dir.file("out.png")), 2, 2), (std::vector<int>{255, 155, 55, 77}));
}

// Each case must fail, begin its error with the given text and leave no output; the empty text of
// the encoder case accepts any message.
TEST(JobOutput, FailuresLeaveNoOutputAndNoTemporaryFile) {
  TempDir dir;
  write_picture(gradient(8, 8, PixelForm::Rgb8), dir.file("in.png"));
  // 70000 columns: beyond what JPEG can hold, so the encoder fails after the file was opened.
  write_picture(plain_picture(70000, 1, 9, 9, 9), dir.file("wide.png"));
  // A file declaring a 1D table, which the job refuses with the message of the third case.
  std::ofstream(dir.file("bad.cube")) << "LUT_1D_SIZE 4\n";
  const struct {
    const char* name;
    std::string input, output, format, lut;
    std::string error;
  } cases[] = {
      {"unreadable source", dir.file("missing.png"), "new/out.png", "png", "",
       "Impossibile leggere " + dir.file("missing.png") + ": "},
      {"missing table", dir.file("in.png"), "new/out.png", "png", dir.file("none.cube"),
       "Impossibile leggere " + dir.file("none.cube")},
      {"invalid table", dir.file("in.png"), "new/out.png", "png", dir.file("bad.cube"),
       "Le LUT 1D non sono supportate"},
      {"format refused after the folders", dir.file("in.png"), "made/out.jpg", "JPG", "",
       "Formato di uscita non supportato: JPG"},
      {"encoder failure", dir.file("wide.png"), "wide.jpg", "jpg", "", ""},
  };
  for (const auto& c : cases) {
    ImageJob job = png_job(c.input, dir.file(c.output));
    job.format = c.format;
    // An empty lut leaves the job without a table.
    if (!c.lut.empty()) job.lut = c.lut;
    const auto done = process(job);
    ASSERT_FALSE(done.ok()) << c.name;
    EXPECT_TRUE(done.error().full_text().starts_with(c.error))
        << c.name << ": " << done.error().full_text();
    // Checked per case, so a later case cannot hide an earlier output.
    EXPECT_FALSE(fs::exists(job.output)) << c.name;
  }
  // Folders are made only once the picture is ready to be saved.
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"bad.cube", "in.png", "made", "wide.png"}));
  EXPECT_TRUE(fs::is_empty(dir.file("made")));
}

// The failed wide encode must leave the earlier contents byte for byte, and the later success must
// replace the file with a 3-pixel-wide JPEG; the final listing shows nothing else left behind.
TEST(JobOutput, AFailedJobLeavesAnExistingFileAsItWasAndASuccessReplacesIt) {
  TempDir dir;
  write_picture(plain_picture(70000, 1, 9, 9, 9), dir.file("wide.png"));
  write_picture(plain_picture(3, 2, 1, 2, 3), dir.file("small.png"));
  std::ofstream(dir.file("out.jpg")) << "earlier contents";
  ImageJob job = png_job(dir.file("wide.png"), dir.file("out.jpg"));
  job.format = "jpg";
  ASSERT_FALSE(process(job).ok());
  std::ifstream earlier(dir.file("out.jpg"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier contents");

  job.input = dir.file("small.png");
  ASSERT_TRUE(process(job).ok());
  auto replaced = decode_with_metadata(dir.file("out.jpg"));
  ASSERT_TRUE(replaced.ok());
  EXPECT_EQ(replaced->image.width, 3u);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"out.jpg", "small.png", "wide.png"}));
}

// A folder stands at the output path, so writing fails; the message must name the path, the
// system's text for EISDIR and its number 21, and the folder stays as it was.
TEST(JobOutput, AnOutputThatCannotBeMadeNamesThePath) {
  TempDir dir;
  write_picture(gradient(8, 8, PixelForm::Rgb8), dir.file("in.png"));
  fs::create_directory(dir.file("taken.png"));
  const auto done = process(png_job(dir.file("in.png"), dir.file("taken.png")));
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error().full_text(), "Impossibile scrivere " + dir.file("taken.png") + ": " +
                                          std::strerror(EISDIR) + " (os error 21)");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in.png", "taken.png"}));
}

// 07777 keeps the permission bits with the set-id and sticky bits and drops the file type.
mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// An output that exists already is replaced as the file commands replace files: it keeps its
// permission bits, a symbolic link stays a link and its file gets the picture, and the longest
// name a folder takes (255 bytes) works, since the new file beside it has a short name of its
// own. Every format, since each opens its output its own way.
TEST(JobOutput, ReplacingKeepsTheModeTheLinkAndTheLongestName) {
  TempDir dir;
  write_picture(gradient(8, 8, PixelForm::Rgb8), dir.file("in.png"));
  fs::create_directory(dir.file("real"));
  const struct {
    std::string format;
    std::string signature;
    std::size_t at = 0;
  } cases[] = {
      {"jpg", "\xFF\xD8\xFF"}, {"png", "\x89PNG"}, {"webp", "WEBP", 8}, {"avif", "ftyp", 4},
      {"tiff", "II*"},         {"gif", "GIF89a"},  {"bmp", "BM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const auto written_here = [&](const std::string& path) {
      const auto bytes = read_bytes(path);
      // The file must be longer than the signature's end and carry the signature at offset at;
      // chars are compared as unsigned bytes, since a signature can hold bytes above 0x7F.
      return bytes.size() > c.at + c.signature.size() &&
             std::equal(c.signature.begin(), c.signature.end(), bytes.begin() + c.at,
                        [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    };
    // 254 − len(format) letters, a dot and the extension make 255: for "jpg", 251 + 1 + 3.
    const std::string name = std::string(254 - c.format.size(), 'n') + "." + c.format;
    ASSERT_EQ(name.size(), 255u);
    const std::string target = dir.file("real/" + name);
    // A plain file with mode 0600 that the job must overwrite and whose mode must survive.
    std::ofstream(target) << "vecchio";
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);

    ImageJob job = png_job(dir.file("in.png"), target);
    job.format = c.format;
    auto done = process(job);
    ASSERT_TRUE(done.ok()) << done.error().full_text();
    EXPECT_TRUE(written_here(target));
    EXPECT_EQ(mode_of(target), 0600u);

    const std::string link = dir.file("link." + c.format);
    // A relative target, resolved from the link's own folder, so the link reaches real/name.
    fs::create_symlink("real/" + name, link);
    // A new mode and fresh old contents, so the second checks cannot pass on what the first run
    // left.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    std::ofstream(target) << "vecchio";
    job.output = link;
    done = process(job);
    ASSERT_TRUE(done.ok()) << done.error().full_text();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(written_here(target));
    EXPECT_EQ(mode_of(target), 0640u);
    // The target alone remains in real, so replacing it through the link leaves no other file
    // there.
    EXPECT_EQ(names_in(dir.file("real")), std::vector<std::string>{name});
    // Both are removed so the next format starts from an empty real and the final listing holds.
    fs::remove(link);
    fs::remove(target);
  }
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in.png", "real"}));
}

// 100000 × 100000 must be refused with a message naming the size, and no output file is left.
TEST(JobOutput, EnlargingBeyondTheDecoderLimitIsRefusedBeforeAllocating) {
  TempDir dir;
  write_picture(gradient(8, 8, PixelForm::Rgb8), dir.file("in.png"));
  ImageJob job = png_job(dir.file("in.png"), dir.file("out.png"));
  job.resize_mode = "exact";
  job.width = 100000;
  job.height = 100000;
  const auto done = process(job);
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error().full_text(), "Dimensioni di uscita troppo grandi: 100000×100000 pixel");
  EXPECT_FALSE(fs::exists(job.output));
}

}  // namespace
}  // namespace morfanto::native::imaging::testing
