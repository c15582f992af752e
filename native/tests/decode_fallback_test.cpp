// The outside converter: what it is given, what comes back, the error texts and the temporary
// file it leaves behind (none).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <thread>

#include "decode_support.hpp"
#include "imaging/decode.hpp"

namespace morfanto::native::imaging {
namespace {

using test::Bytes;

const std::string kPrefix = "Formato immagine non supportato: ";

// Uncompressed 24-bit Targa, rows from the top, BGR. Targa has no signature: readers know it by
// its extension.
Bytes targa(std::uint8_t width, std::uint8_t height, const Bytes& rgb) {
  Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, width, 0, height, 0, 24, 0x20};
  for (std::size_t at = 0; at + 2 < rgb.size(); at += 3) {
    tga.insert(tga.end(), {rgb[at + 2], rgb[at + 1], rgb[at]});
  }
  return tga;
}

std::vector<std::string> entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Points TMPDIR (and, if asked, PATH and the working folder) at a scratch folder for one test.
class FallbackTest : public testing::Test {
 protected:
  void SetUp() override {
    temporary_ = dir_.path() / "tmp";
    bin_ = dir_.path() / "bin";
    std::filesystem::create_directories(temporary_);
    std::filesystem::create_directories(bin_);
    save("TMPDIR");
    save("PATH");
    setenv("TMPDIR", temporary_.c_str(), 1);
    original_folder_ = std::filesystem::current_path();
  }

  void TearDown() override {
    std::filesystem::current_path(original_folder_);
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  // Restored after the test.
  void save(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

  // Only the fake converters are found.
  void use_fakes_only() { setenv("PATH", bin_.c_str(), 1); }

  // A converter script that logs its name and arguments (one per line), then runs `body`.
  void fake(const std::string& name, const std::string& body) {
    const std::string path = (bin_ / name).string();
    test::write_text(path, "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' '" + name +
                               "' \"$@\" > '" + log_path() + "'\n" + body + "\n");
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }

  std::string log_path() const { return (dir_.path() / "converter.log").string(); }

  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    std::ifstream in(log_path());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::vector<std::string> leftovers() const { return entries(temporary_); }

  test::ScratchDir dir_;
  std::filesystem::path temporary_, bin_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::filesystem::path original_folder_;
};

TEST_F(FallbackTest, ConvertedPngIsDecodedAndRemoved) {
  const Bytes pixels = test::pattern(4, 3, 4);
  test::PngOptions options;
  options.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  const std::string converted = dir_.file("converted.png");
  test::write_png(converted, 4, 3, pixels, options);
  use_fakes_only();
  save("MAGICK_TEMPORARY_PATH");
  save("MORFANTO_TEST_MARK");
  setenv("MAGICK_TEMPORARY_PATH", "/somewhere/else", 1);
  setenv("MORFANTO_TEST_MARK", "kept", 1);
  // Logs the temporary file's permissions, where the input link points, the folder it runs in
  // and two variables of its environment, then writes the PNG over the temporary file.
  fake("convert",
       "out=\"${2#png:}\"\n{ stat -c %a \"$out\"; readlink \"${1%\\[0\\]}\"; pwd -P\n"
       "printf '%s\\n' \"$MAGICK_TEMPORARY_PATH\" \"$MORFANTO_TEST_MARK\"; } >> '" +
           log_path() + "'\nexec cp '" + converted + "' \"$out\"");
  test::write_text(dir_.file("Picture.X-Y_z"), "not an image this library knows");
  std::filesystem::current_path(dir_.path());

  auto result = open_image("Picture.X-Y_z");
  ASSERT_TRUE(result.ok()) << result.error().full_text();
  EXPECT_EQ(result.value().image.form, PixelForm::Rgba8);
  EXPECT_EQ(result.value().image.pixels, pixels);

  const auto lines = log();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "convert");
  // A plain name keeping the extension's leading letters, linked to the absolute path; the first
  // frame only.
  EXPECT_EQ(lines[1], "input.x[0]");
  EXPECT_EQ(lines[4], dir_.file("Picture.X-Y_z"));
  const std::string prefix = "png:morfanto-sips-" + std::to_string(getpid()) + "-";
  EXPECT_EQ(lines[2].substr(0, prefix.size()), prefix) << lines[2];
  EXPECT_EQ(lines[2].substr(lines[2].size() - 4), ".png");
  EXPECT_EQ(lines[3], "600");  // created by the library, private to the user
  // It runs in a folder of its own in the temporary folder, which takes its scratch files too;
  // the rest of the environment is passed on.
  const std::filesystem::path folder = lines[5];
  EXPECT_EQ(folder.parent_path(), temporary_);
  EXPECT_EQ(folder.filename().string().substr(0, prefix.size() - 4), prefix.substr(4));
  EXPECT_EQ(lines[6], lines[5]);
  EXPECT_EQ(lines[7], "kept");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(FallbackTest, EachCallUsesItsOwnTemporaryName) {
  const std::string converted = dir_.file("converted.png");
  test::write_png(converted, 1, 1, {1, 2, 3}, {});
  use_fakes_only();
  fake("convert", "exec cp '" + converted + "' \"${2#png:}\"");
  test::write_text(dir_.file("picture.xyz"), "unknown");
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(open_image(dir_.file("picture.xyz")).ok());
    names.insert(log().at(2));
  }
  EXPECT_EQ(names.size(), 3u);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(FallbackTest, HeifGoesToHeifConvert) {
  const std::string converted = dir_.file("converted.png");
  test::write_png(converted, 2, 1, {1, 2, 3, 4, 5, 6}, {});
  use_fakes_only();
  fake("heif-convert", "exec cp '" + converted + "' \"$2\"");
  fake("convert", "exit 1");
  // By extension (any content), and by the brand of the content (any name).
  test::write_text(dir_.file("photo.HEIC"), "whatever");
  test::write_file(dir_.file("photo.bin"),
                   {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0});
  for (const char* name : {"photo.HEIC", "photo.bin"}) {
    SCOPED_TRACE(name);
    auto result = open_image(dir_.file(name));
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    EXPECT_EQ(result.value().image.pixels, (Bytes{1, 2, 3, 4, 5, 6}));
    const auto lines = log();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "heif-convert");
    EXPECT_EQ(lines[1], dir_.file(name));
    EXPECT_EQ(lines[2].substr(0, temporary_.string().size() + 15),
              temporary_.string() + "/morfanto-sips-");
  }
  EXPECT_TRUE(leftovers().empty());
}

// heif-convert names its outputs "<stem>-1.png", "<stem>-2.png"… for a file of several images.
TEST_F(FallbackTest, HeifConvertNumberedOutputsAreUsedAndRemoved) {
  const std::string first = dir_.file("first.png"), second = dir_.file("second.png");
  test::write_png(first, 1, 1, {10, 20, 30}, {});
  test::write_png(second, 1, 1, {40, 50, 60}, {});
  use_fakes_only();
  fake("heif-convert", "stem=\"${2%.png}\"\ncp '" + first + "' \"$stem-1.png\"\nexec cp '" +
                           second + "' \"$stem-2.png\"");
  test::write_text(dir_.file("burst.heic"), "whatever");
  auto result = open_image(dir_.file("burst.heic"));
  ASSERT_TRUE(result.ok()) << result.error().full_text();
  EXPECT_EQ(result.value().image.pixels, (Bytes{10, 20, 30}));
  EXPECT_TRUE(leftovers().empty());
}

// The first decoding's own message after the prefix when no conversion happens.
TEST_F(FallbackTest, ConverterFailsOrIsMissing) {
  test::write_text(dir_.file("picture.xyz"), "unknown");
  use_fakes_only();
  struct Case {
    const char* name;
    std::string script;  // empty: no converter at all
  };
  for (const Case& c : {Case{"converter fails", "exit 3"}, Case{"converter killed", "kill -9 $$"},
                        Case{"no converter on the path", ""}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(bin_ / "convert");
    if (!c.script.empty()) fake("convert", c.script);
    auto result = open_image(dir_.file("picture.xyz"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().full_text(),
              kPrefix + dir_.file("picture.xyz") + ": The image format could not be determined");
    EXPECT_TRUE(leftovers().empty());
  }
}

// The converted picture's own error, named by the file asked for rather than the temporary one.
TEST_F(FallbackTest, SecondDecodingErrorNamesTheFileAskedFor) {
  use_fakes_only();
  test::write_text(dir_.file("picture.xyz"), "unknown");

  // A PNG header claiming 100000 × 100000 pixels.
  test::write_png(dir_.file("small.png"), 1, 1, {1, 2, 3}, {});
  Bytes huge = test::read_file(dir_.file("small.png"));
  for (const std::size_t at : {16u, 20u})
    huge[at] = 0, huge[at + 1] = 0x01, huge[at + 2] = 0x86, huge[at + 3] = 0xa0;
  const auto crc = static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17));
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  test::write_file(dir_.file("huge.png"), huge);

  struct Case {
    const char* name;
    std::string script;
    std::string message;
  };
  for (const Case& c :
       {Case{"not a PNG", "printf 'this is not a PNG file' > \"${2#png:}\"",
             "Format error decoding PNG: Not a PNG file"},
        Case{"nothing written", "exit 0", "Format error decoding PNG: Read Error"},
        Case{"beyond the memory limit", "exec cp '" + dir_.file("huge.png") + "' \"${2#png:}\"",
             "The image exceeds the memory limit of 536870912 bytes"}}) {
    SCOPED_TRACE(c.name);
    fake("convert", c.script);
    auto result = open_image(dir_.file("picture.xyz"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().full_text(), dir_.file("picture.xyz") + ": " + c.message);
    EXPECT_TRUE(leftovers().empty());
  }
}

// A file that cannot be read is named with the system's reason, and no converter is tried: it
// could not read the file either, and a device or a FIFO would keep it (and the caller) waiting.
TEST_F(FallbackTest, AFileThatCannotBeReadIsNamedWithItsCause) {
  use_fakes_only();
  fake("convert", "exit 1");
  fake("heif-convert", "exit 1");
  const std::string fifo = dir_.file("attesa.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(dir_.file("cartella.heic"));
  const struct {
    std::string path, cause;
  } cases[] = {
      {dir_.file("missing.png"), "No such file or directory (os error 2)"},
      {dir_.file("missing.heic"), "No such file or directory (os error 2)"},
      {dir_.file("missing.png/sotto.png"), "No such file or directory (os error 2)"},
      {dir_.file("cartella.heic"), "è una cartella, non un file"},
      {fifo, "non è un file regolare"},
      {"/dev/zero", "non è un file regolare"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::filesystem::remove(log_path());
    auto result = open_image(c.path);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().full_text(), "Impossibile leggere " + c.path + ": " + c.cause);
    EXPECT_TRUE(log().empty()) << log().front();
    EXPECT_TRUE(leftovers().empty());
  }
}

// A damaged file of a format this library reads says so, with the decoder's message; a file of a
// variant it does not read is unsupported.
TEST_F(FallbackTest, CorruptFileOfAKnownFormatReportsTheDecoderMessage) {
  test::write_text(dir_.file("broken.png"), "\x89PNG\r\n\x1a\nthis is not a valid chunk stream");
  auto result = open_image(dir_.file("broken.png"));
  ASSERT_FALSE(result.ok());
  const std::string expected =
      "Immagine danneggiata: " + dir_.file("broken.png") + ": Format error decoding PNG: ";
  EXPECT_EQ(result.error().full_text().substr(0, expected.size()), expected)
      << result.error().full_text();
  EXPECT_TRUE(leftovers().empty());

  test::write_file(dir_.file("lossless.jpg"),
                   Bytes{0xff, 0xd8, 0xff, 0xc3, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0});
  result = open_image(dir_.file("lossless.jpg"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().full_text(),
            kPrefix + dir_.file("lossless.jpg") +
                ": Unsupported JPEG variant: Unsupported JPEG process: SOF type 0xc3");
  EXPECT_TRUE(leftovers().empty());
}

// --- The real converters ---

// Netpbm and Targa, which only ImageMagick reads here.
TEST_F(FallbackTest, ImageMagickConvertsFormatsThisLibraryLacks) {
  const Bytes rgb = test::pattern(3, 2, 3);
  Bytes ppm = {'P', '6', '\n', '3', ' ', '2', '\n', '2', '5', '5', '\n'};
  ppm.insert(ppm.end(), rgb.begin(), rgb.end());
  test::write_file(dir_.file("picture.ppm"), ppm);

  Bytes deep_ppm = {'P', '6', '\n', '3', ' ', '2', '\n', '6', '5', '5', '3', '5', '\n'};
  const Bytes deep = test::pattern16(3, 2, 3);
  for (std::size_t i = 0; i < deep.size(); i += 2) {
    std::uint16_t value;
    std::memcpy(&value, deep.data() + i, 2);
    deep_ppm.insert(deep_ppm.end(), {static_cast<std::uint8_t>(value >> 8),
                                     static_cast<std::uint8_t>(value & 0xff)});
  }
  test::write_file(dir_.file("deep.ppm"), deep_ppm);

  test::write_file(dir_.file("picture.tga"), targa(3, 2, rgb));

  struct Case {
    const char* name;
    PixelForm form;
    const Bytes& pixels;
  };
  for (const Case& c :
       {Case{"picture.ppm", PixelForm::Rgb8, rgb}, Case{"deep.ppm", PixelForm::Rgb16, deep},
        Case{"picture.tga", PixelForm::Rgb8, rgb}}) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(decode_with_metadata(dir_.file(c.name)).ok());
    auto result = open_image(dir_.file(c.name));
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    EXPECT_EQ(result.value().image.width, 3u);
    EXPECT_EQ(result.value().image.height, 2u);
    EXPECT_EQ(result.value().image.form, c.form);
    EXPECT_EQ(result.value().image.pixels, c.pixels);
  }
  EXPECT_TRUE(leftovers().empty());
}

// Names that ImageMagick would read as its own syntax ("%d" a frame number, "%%" a percent sign,
// "[1]" a frame choice), in the input's name and in the temporary folder's.
TEST_F(FallbackTest, ImageMagickGetsNamesItReadsLiterally) {
  const Bytes rgb = test::pattern(3, 2, 3);
  const std::filesystem::path odd_temporary = temporary_ / "t%d%%[1]";
  std::filesystem::create_directories(odd_temporary);
  for (const std::filesystem::path& folder : {temporary_, odd_temporary}) {
    setenv("TMPDIR", folder.c_str(), 1);
    for (const char* name : {"p%d.tga", "x%%y.tga", "x.tga[1]", "UPPER.TGA"}) {
      SCOPED_TRACE(folder.string() + " " + name);
      test::write_file(dir_.file(name), targa(3, 2, rgb));
      auto result = open_image(dir_.file(name));
      ASSERT_TRUE(result.ok()) << result.error().full_text();
      EXPECT_EQ(result.value().image.width, 3u);
      EXPECT_EQ(result.value().image.height, 2u);
      EXPECT_EQ(result.value().image.pixels, rgb);
      // Only the odd folder itself is in the plain one.
      EXPECT_EQ(entries(folder), folder == temporary_
                                     ? std::vector<std::string>{odd_temporary.filename().string()}
                                     : std::vector<std::string>{});
    }
  }
}

// ImageMagick's SVG reader leaves a scratch file behind, whether it succeeds or not.
TEST_F(FallbackTest, ImageMagickScratchFilesAreRemoved) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\">"
      "<rect width=\"4\" height=\"3\" fill=\"#ff0000\"/>";
  test::write_text(dir_.file("drawing.svg"), svg + "</svg>");
  test::write_text(dir_.file("cut.svg"), svg);

  auto result = open_image(dir_.file("drawing.svg"));
  ASSERT_TRUE(result.ok()) << result.error().full_text();
  EXPECT_EQ(result.value().image.width, 4u);
  EXPECT_EQ(result.value().image.height, 3u);
  EXPECT_TRUE(leftovers().empty());

  EXPECT_FALSE(open_image(dir_.file("cut.svg")).ok());
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(FallbackTest, ConcurrentConversionsKeepTheirOwnPixels) {
  std::vector<Bytes> expected;
  for (int i = 0; i < 4; ++i) {
    Bytes ppm = {'P', '6', '\n', '4', ' ', '4', '\n', '2', '5', '5', '\n'};
    expected.push_back(test::pattern(4, 4, 3, i + 1));
    ppm.insert(ppm.end(), expected.back().begin(), expected.back().end());
    test::write_file(dir_.file("p" + std::to_string(i) + ".ppm"), ppm);
  }
  std::vector<Result<DecodedImage>> results(4, Error("not run"));
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back(
        [&, i] { results[i] = open_image(dir_.file("p" + std::to_string(i) + ".ppm")); });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(results[i].ok()) << results[i].error().full_text();
    EXPECT_EQ(results[i].value().image.pixels, expected[i]) << i;
  }
  EXPECT_TRUE(leftovers().empty());
}

// One HEIC picture, and a file of two pictures (of which the first comes back).
TEST_F(FallbackTest, HeicThroughHeifConvert) {
  // 64 × 48 pictures, left half red and right half blue, and all green.
  Bytes halves(64 * 48 * 3), green(64 * 48 * 3);
  for (std::size_t p = 0; p < 64 * 48; ++p) {
    const bool left = p % 64 < 32;
    halves[p * 3] = left ? 220 : 20, halves[p * 3 + 1] = 30, halves[p * 3 + 2] = left ? 20 : 220;
    green[p * 3] = 20, green[p * 3 + 1] = 220, green[p * 3 + 2] = 20;
  }
  test::write_png(dir_.file("halves.png"), 64, 48, halves, {});
  test::write_png(dir_.file("green.png"), 64, 48, green, {});
  if (test::run({"heif-enc", "-q", "90", "-o", dir_.file("photo.heic"), dir_.file("halves.png")}) !=
          0 ||
      test::run({"heif-enc", "-q", "90", "-o", dir_.file("two.heic"), dir_.file("halves.png"),
                 dir_.file("green.png")}) != 0) {
    GTEST_SKIP() << "heif-enc cannot encode HEIC here";
  }
  for (const char* name : {"photo.heic", "two.heic"}) {
    SCOPED_TRACE(name);
    auto result = open_image(dir_.file(name));
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    const Image& image = result.value().image;
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 48u);
    const auto left = test::pixel_at(image, 8, 24), right = test::pixel_at(image, 56, 24);
    EXPECT_GT(left[0], 150);
    EXPECT_LT(left[2], 90);
    EXPECT_GT(right[2], 150);
    EXPECT_LT(right[0], 90);
    EXPECT_TRUE(leftovers().empty());
  }
}

}  // namespace
}  // namespace morfanto::native::imaging
