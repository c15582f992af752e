// image_thumb, lut_preview and image_process through the real dispatcher, on pictures made at
// test time with Debian's ffmpeg.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "child_process.hpp"
#include "common/base64.hpp"
#include "driver_client.hpp"
#include "imaging/convert.hpp"
#include "imaging/decode.hpp"
#include "media_test_folder.hpp"

namespace morfanto::test {
namespace {

namespace fs = std::filesystem;
using native::imaging::DecodedImage;

// A 640 × 480 test picture with colour bars and detail, as a camera JPEG would be.
void make_photo(const std::string& path, const std::string& size = "640x480") {
  // ffmpeg's lavfi testsrc2 source renders a single frame at the given size, and -y overwrites any
  // earlier file. The output format follows the extension of path.
  const auto made =
      test::run({"ffmpeg", "-hide_banner", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                 "testsrc2=size=" + size, "-frames:v", "1", "-q:v", "2", path});
  // An ASSERT inside a helper returns only from the helper, so the calling test goes on after a
  // failure here.
  ASSERT_EQ(made.exit_status, 0) << made.err;
}

DecodedImage decoded(const std::string& path) {
  auto image = native::imaging::decode_with_metadata(path);
  EXPECT_TRUE(image.ok()) << (image ? "" : image.error().full_text());
  // On failure the full error text is recorded, and an empty DecodedImage is returned so that the
  // size checks that follow fail too.
  return image ? std::move(image).value() : DecodedImage{};
}

DecodedImage decoded_bytes(const std::vector<std::uint8_t>& bytes, const TestFolder& folder,
                           const std::string& name) {
  // The decoder takes a path, so the bytes are first written into the test folder under name.
  const std::string path = folder / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return decoded(path);
}

// Invalid base64 records a failure and yields an empty vector, which makes the size checks after
// it fail.
std::vector<std::uint8_t> from_base64(const Json& text) {
  auto bytes = base64_decode(text.get<std::string>());
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(std::vector<std::uint8_t>{});
}

TEST(ImageCommands, ImageProcessConvertsAPhoto) {
  TestFolder folder;
  make_photo(folder / "foto.jpg");
  DriverClient driver;
  // Every option is given: no crop, short side 240 with height null, a quarter turn, grayscale on
  // with the other filters at 0 or 1, no LUT, and metadata kept. The output folder "uscite" does
  // not exist yet, so the command must make it.
  const Json job = {{"input", folder / "foto.jpg"},
                    {"output", folder / "uscite/foto.webp"},
                    {"format", "webp"},
                    {"quality", 80},
                    {"crop", nullptr},
                    {"resizeMode", "short"},
                    {"width", 240},
                    {"height", nullptr},
                    {"rotate", 90},
                    {"flipH", false},
                    {"flipV", false},
                    {"filters",
                     {{"blur", 0},
                      {"sharpen", 0},
                      {"brightness", 1},
                      {"saturation", 1},
                      {"hue", 0},
                      {"contrast", 1},
                      {"grayscale", true},
                      {"sepia", false},
                      {"negate", false},
                      {"vignette", 0}}},
                    {"lut", nullptr},
                    {"stripMetadata", false}};
  const Json answer = driver.call("image_process", {{"job", job}});
  ASSERT_EQ(error_of(answer), "");
  // Success answers "ok" as null.
  EXPECT_TRUE(answer["ok"].is_null());
  const DecodedImage out = decoded(folder / "uscite/foto.webp");
  // 640 × 480 with its short side at 240 is 320 × 240; turned, 240 × 320.
  EXPECT_EQ(out.image.width, 240u);
  EXPECT_EQ(out.image.height, 320u);
  auto rgba = native::imaging::to_rgba8(out.image);
  ASSERT_TRUE(rgba.ok());
  // A step of 4 × 997 bytes lands each sample on a pixel's first byte and spreads the samples over
  // the whole picture.
  for (std::size_t p = 0; p < rgba->pixels.size(); p += 4 * 997) {
    EXPECT_NEAR(rgba->pixels[p], rgba->pixels[p + 1], 8) << p;  // grey, up to WebP's chroma
    EXPECT_NEAR(rgba->pixels[p + 1], rgba->pixels[p + 2], 8) << p;
  }
  // After the write, no name starting with a dot is left in the folder.
  EXPECT_EQ(folder.entries_starting_with("."), std::vector<std::string>{});
}

// Several jobs at once, as the interface's queue sends them: each writes its own picture.
TEST(ImageCommands, JobsRunSideBySide) {
  TestFolder folder;
  make_photo(folder / "foto.png", "800x600");
  DriverClient driver;
  std::vector<std::string> ids;
  const std::uint32_t widths[] = {100, 200, 300, 400, 500, 600};
  for (const std::uint32_t width : widths) {
    // start sends each request without waiting for its answer, so all six jobs are in flight
    // together. The options left out here are not sent at all.
    ids.push_back(driver.start("image_process",
                               {{"job",
                                 {{"input", folder / "foto.png"},
                                  {"output", folder / ("foto-" + std::to_string(width) + ".png")},
                                  {"format", "png"},
                                  {"resizeMode", "exact"},
                                  {"width", width}}}}));
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Answers are waited for by id in the order sent, and the width is printed on failure.
    ASSERT_EQ(error_of(driver.wait(ids[i])), "") << widths[i];
    const DecodedImage out = decoded(folder / ("foto-" + std::to_string(widths[i]) + ".png"));
    EXPECT_EQ(out.image.width, widths[i]);
    // With only a width given, the 800 × 600 ratio is kept: a width of 300 gives 300 × 3 / 4 =
    // 225.
    EXPECT_EQ(out.image.height, widths[i] * 3 / 4);
  }
}

TEST(ImageCommands, ImageThumbAnswersJpegBytes) {
  TestFolder folder;
  make_photo(folder / "foto.jpg");
  DriverClient driver;
  // A thumbnail request gives only a width.
  const Json answer = driver.call("image_thumb", {{"path", folder / "foto.jpg"}, {"width", 64}});
  ASSERT_EQ(error_of(answer), "");
  ASSERT_TRUE(answer.contains("bytes_base64"));
  const auto jpeg = from_base64(answer["bytes_base64"]);
  ASSERT_GE(jpeg.size(), 4u);
  // FF D8 is the JPEG start-of-image marker. The answer carries the bytes under "bytes_base64" at
  // the top level.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  const DecodedImage thumb = decoded_bytes(jpeg, folder, "miniatura.jpg");
  EXPECT_EQ(thumb.image.width, 64u);
  // Width 64 of the 640 × 480 picture gives 64 × 480 / 640 = 48.
  EXPECT_EQ(thumb.image.height, 48u);
}

TEST(ImageCommands, LutPreviewAnswersTwoBase64Jpegs) {
  TestFolder folder;
  make_photo(folder / "foto.jpg");
  // A table that keeps only the red channel.
  std::ofstream cube(folder / "rosso.cube");
  // With LUT_3D_SIZE 2 the table has 2 × 2 × 2 = 8 rows, red changing fastest as the loops write
  // them. Each row keeps red at 0 or 1 and sets green and blue to 0.
  cube << "TITLE \"solo rosso\"\nLUT_3D_SIZE 2\n";
  for (int b = 0; b < 2; ++b)
    for (int g = 0; g < 2; ++g)
      for (int r = 0; r < 2; ++r) cube << r << " 0 0\n";
  cube.close();
  DriverClient driver;
  const Json answer = driver.call(
      "lut_preview",
      {{"image", folder / "foto.jpg"}, {"cube", folder / "rosso.cube"}, {"width", 320}});
  ASSERT_EQ(error_of(answer), "");
  const Json& preview = answer["ok"];
  ASSERT_TRUE(preview.is_object());
  // The first key as the object is iterated must be "before", so the order of keys is part of what
  // is tested.
  EXPECT_EQ(preview.begin().key(), "before");
  const DecodedImage before = decoded_bytes(from_base64(preview["before"]), folder, "prima.jpg");
  const DecodedImage after = decoded_bytes(from_base64(preview["after"]), folder, "dopo.jpg");
  EXPECT_EQ(before.image.width, 320u);
  EXPECT_EQ(before.image.height, 240u);
  EXPECT_EQ(after.image.width, 320u);
  EXPECT_EQ(after.image.height, 240u);
  std::uint64_t green_before = 0, green_after = 0;
  // Starting at 1 and stepping by 3 sums the second byte of each pixel, treating pixels as 3 bytes
  // each, which is green.
  for (std::size_t p = 1; p < before.image.pixels.size(); p += 3)
    green_before += before.image.pixels[p];
  for (std::size_t p = 1; p < after.image.pixels.size(); p += 3)
    green_after += after.image.pixels[p];
  // The thresholds are per-pixel averages over 320 × 240 pixels: green above 40 before the table,
  // under 4 after it.
  EXPECT_GT(green_before, 40u * 320 * 240);
  EXPECT_LT(green_after, 4u * 320 * 240);
}

// The JPEG at `path` damaged two ways: cut before its picture data, and with a Huffman table
// whose code counts cannot be.
void damage_jpeg(const std::string& path, const std::string& cut, const std::string& garbled) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(file), {});
  // FF DA starts the scan and FF C4 a Huffman table. The table must come first for both damaged
  // copies to be made.
  const std::size_t scan = bytes.find("\xFF\xDA");
  const std::size_t table = bytes.find("\xFF\xC4");
  ASSERT_NE(scan, std::string::npos);
  ASSERT_LT(table, scan);
  // The cut copy ends just before the scan, so it has headers but no picture data.
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, scan);
  // A Huffman table segment has the marker, a 2-byte length and a class byte before its 16 code
  // counts, so those counts start at table + 5. Setting all 16 to FF asks for more codes than the
  // bit lengths allow.
  bytes.replace(table + 5, 16, std::string(16, '\xFF'));
  std::ofstream(garbled, std::ios::binary) << bytes;
}

// Each expected text is the driver's own prefix, then the path, then the library's message, joined
// with ": ".
TEST(ImageCommands, ErrorsAreTheLibrarysJoinedWithColons) {
  TestFolder folder;
  make_photo(folder / "foto.jpg");
  damage_jpeg(folder / "foto.jpg", folder / "tagliata.jpg", folder / "rovinata.jpg");
  // A FIFO would block a reader that opened it, and /dev/zero never ends: both are refused
  // before reading, so the calls answer at once (the driver's time-out ends the test otherwise).
  ASSERT_EQ(::mkfifo((folder / "fifo.cube").c_str(), 0600), 0);
  // The empty file with an unknown extension gives the decoder neither a format nor any content.
  std::ofstream(folder / "vuota.xyz").close();  // no format, and nothing a converter reads
  // Above the largest table, as a sparse file that costs no disk.
  std::ofstream(folder / "enorme.cube").close();
  // The size is 768 MiB, 768 << 20 = 805306368 bytes, plus one, so it is one byte over the limit
  // named in the expected error.
  fs::resize_file(folder / "enorme.cube", (std::uintmax_t{768} << 20) + 1);
  DriverClient driver;
  // Builds an image_process request from a base job with input, output and format, then lets each
  // key in extra add to or replace the base.
  const auto job = [&](Json extra) {
    Json j = {{"input", folder / "foto.jpg"}, {"output", folder / "out.png"}, {"format", "png"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = *it;
    return Json{{"job", j}};
  };
  // The not-found text is built with strerror, so it follows the system's wording for ENOENT.
  const std::string not_found = std::string(std::strerror(ENOENT)) + " (os error 2)";
  const struct {
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"image_process", job({{"lut", folder / "manca.cube"}}),
       "Impossibile leggere " + (folder / "manca.cube") + ": " + not_found},
      {"image_process", job({{"lut", folder / "fifo.cube"}}),
       "Impossibile leggere " + (folder / "fifo.cube") + ": non è un file regolare"},
      {"lut_preview",
       {{"image", folder / "foto.jpg"}, {"cube", folder / "fifo.cube"}, {"width", 10}},
       "Impossibile leggere " + (folder / "fifo.cube") + ": non è un file regolare"},
      {"image_process", job({{"lut", "/dev/zero"}}),
       "Impossibile leggere /dev/zero: non è un file regolare"},
      {"lut_preview",
       {{"image", folder / "foto.jpg"}, {"cube", folder / "enorme.cube"}, {"width", 10}},
       "Impossibile leggere " + (folder / "enorme.cube") + ": file troppo grande (più di 768 MiB)"},
      {"image_thumb",
       {{"path", folder / "tagliata.jpg"}, {"width", 10}},
       "Immagine danneggiata: " + (folder / "tagliata.jpg") +
           ": Format error decoding JPEG: Invalid JPEG file structure: missing SOS marker"},
      {"image_process", job({{"input", folder / "rovinata.jpg"}}),
       "Immagine danneggiata: " + (folder / "rovinata.jpg") +
           ": Format error decoding JPEG: Bogus Huffman table definition"},
      {"image_process", job({{"format", "heic"}}), "Formato di uscita non supportato: heic"},
      {"image_thumb",
       {{"path", folder / "manca.jpg"}, {"width", 10}},
       "Impossibile leggere " + (folder / "manca.jpg") + ": " + not_found},
      {"lut_preview",
       {{"image", folder / "manca.jpg"}, {"cube", folder / "fifo.cube"}, {"width", 10}},
       "Impossibile leggere " + (folder / "manca.jpg") + ": " + not_found},
      {"image_process", job({{"input", folder / "fifo.cube"}}),
       "Impossibile leggere " + (folder / "fifo.cube") + ": non è un file regolare"},
      {"image_thumb",
       {{"path", folder.path().string()}, {"width", 10}},
       "Impossibile leggere " + folder.path().string() + ": è una cartella, non un file"},
      {"image_process", job({{"input", folder / "vuota.xyz"}}),
       "Formato immagine non supportato: " + (folder / "vuota.xyz") +
           ": The image format could not be determined"},
      {"lut_preview",
       {{"image", folder / "foto.jpg"}, {"cube", folder / "foto.jpg"}, {"width", 10}},
       "Impossibile leggere " + (folder / "foto.jpg") + ": stream did not contain valid UTF-8"},
      {"image_thumb",
       {{"path", folder / "foto.jpg"}, {"width", -1}},
       "Argomento `width` del comando image_thumb non valido: atteso un intero da 0 a 4294967295, "
       "trovato -1"},
      {"image_thumb",
       {{"path", folder / "foto.jpg"}, {"width", 1280.0}},
       "Argomento `width` del comando image_thumb non valido: atteso un intero da 0 a 4294967295, "
       "trovato 1280.0"},
      {"lut_preview",
       {{"image", folder / "foto.jpg"}, {"width", 10}},
       "Il comando lut_preview manca dell'argomento `cube`"},
      {"lut_preview",
       {{"image", 1}, {"cube", 2}},
       "Argomento `image` del comando lut_preview non valido: "
       "atteso un testo, trovato un numero"},
  };
  // All cases run in turn on one driver, and the command and its arguments are printed on a
  // mismatch.
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(driver.call(c.command, c.args)), c.error)
        << c.command << " " << c.args.dump();
  }
  // No case produced the output file, even those whose input could be read.
  EXPECT_FALSE(fs::exists(folder / "out.png"));
}

}  // namespace
}  // namespace morfanto::test
