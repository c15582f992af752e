// Format detection, the library's own failures and the memory limit.
#include <gtest/gtest.h>

#include "decode_support.hpp"
#include "imaging/decode.hpp"
#include "imaging/decode/limits.hpp"

namespace morfanto::native::imaging {
namespace {

using test::Bytes;
using test::put_be32;
using test::put_le32;

// Every refusal for size, whether from checked_buffer_size or from any decoder below, is expected
// to produce exactly this text. 536870912 is 16384 × 8192 × 4.
const std::string kLimitError = "The image exceeds the memory limit of 536870912 bytes";

// The string's characters are copied up to its length. A literal passed in is cut at its first NUL
// byte.
Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(FormatDetection, ContentWinsOverTheExtension) {
  test::ScratchDir dir;
  const Bytes pixels = test::pattern(5, 3, 3);
  // Each file carries the extension of a different format from the one it contains, so a decoder
  // chosen by extension would fail or return the wrong form.
  test::write_png(dir.file("png.jpg"), 5, 3, pixels, {});
  test::write_file(dir.file("jpeg.gif"), test::encode_jpeg(5, 3, 3, pixels));
  test::write_gif(dir.file("gif.webp"), 5, 3, {{1, 2, 3}, {4, 5, 6}},
                  {{0, 0, 5, 3, false, std::vector<GifByteType>(15, 1), NO_TRANSPARENT_COLOR}});
  test::write_file(dir.file("webp.tiff"), test::encode_webp(5, 3, pixels, false, true));
  test::write_tiff(dir.file("tiff.png"), 5, 3, pixels, {});
  // With no extension at all, only the content can pick the decoder.
  test::write_png(dir.file("png-without-extension"), 5, 3, pixels, {});

  struct Case {
    const char* name;
    PixelForm form;
  };
  // The expected form is per format: the GIF case expects Rgba8 and the rest expect Rgb8.
  for (const Case c :
       {Case{"png.jpg", PixelForm::Rgb8}, Case{"jpeg.gif", PixelForm::Rgb8},
        Case{"gif.webp", PixelForm::Rgba8}, Case{"webp.tiff", PixelForm::Rgb8},
        Case{"tiff.png", PixelForm::Rgb8}, Case{"png-without-extension", PixelForm::Rgb8}}) {
    SCOPED_TRACE(c.name);
    auto result = decode_with_metadata(dir.file(c.name));
    // If decoding fails, the chained error text is printed, so a wrong decoder choice shows its
    // own message.
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    EXPECT_EQ(result.value().image.width, 5u);
    EXPECT_EQ(result.value().image.form, c.form);
  }
  // The PNG named .jpg keeps its exact pixels: it went through the PNG decoder.
  EXPECT_EQ(decode_with_metadata(dir.file("png.jpg")).value().image.pixels, pixels);
}

TEST(DecodingErrors, MessagesOfTheLibrary) {
  test::ScratchDir dir;
  Bytes png;
  {
    test::write_png(dir.file("full.png"), 64, 64, test::pattern(64, 64, 3), {});
    png = test::read_file(dir.file("full.png"));
  }
  // This is an ftyp box whose brand is "heic". The content alone, and not the ".jpg" name, must
  // lead to the HEIF message.
  Bytes heif = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0};
  // This is a directory named like an image, so the read fails on a path that exists.
  std::filesystem::create_directory(dir.file("folder.png"));

  struct Case {
    const char* file;
    // Cases with no content rely on the path either not existing or being the folder made above.
    std::optional<Bytes> content;  // none: not written
    std::string message;
    bool prefix_only = false;
  };
  const std::vector<Case> cases = {
      // A file that cannot be read is named, the system's reason after it.
      {"missing.png", std::nullopt,
       "Impossibile leggere " + dir.file("missing.png") +
           ": No such file or directory (os error 2)"},
      {"folder.png", std::nullopt,
       "Impossibile leggere " + dir.file("folder.png") + ": è una cartella, non un file"},
      {"notes.dat", text_bytes("just some text, no image"),
       "The image format could not be determined"},
      {"notes", text_bytes("just some text, no image"), "The image format could not be determined"},
      {"empty.xyz", Bytes{}, "The image format could not be determined"},
      {"picture.bin", text_bytes("P6\n2 2\n255\n123456789012"),
       "The image format PNM is not supported"},
      {"PICTURE.TGA", text_bytes("no signature here"), "The image format TGA is not supported"},
      {"photo.jpg", heif, "The image format HEIF is not supported"},
      {"text.png", text_bytes("just some text, no image"), "Format error decoding PNG: ", true},
      {"cut.png", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)),
       "Format error decoding PNG: ", true},
      {"bad.jpg", Bytes{0xff, 0xd8, 0xff, 0xc0, 0, 3, 1, 2, 3},
       "Format error decoding JPEG: ", true},
      {"cut.gif", text_bytes("GIF89a\x10\x00"), "Format error decoding GIF: ", true},
      {"bad.tif", Bytes{'I', 'I', 42, 0, 0xff, 0xff, 0, 0},
       "Format error decoding TIFF: Can not read TIFF directory count"},
      {"bad.webp", text_bytes("RIFF\x10\0\0\0WEBPVP8 \x04\0\0\0abcd"),
       "Format error decoding WebP: ", true},
      {"bad.bmp",
       Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 13, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
       "Unsupported BMP variant: unsupported header size"},
      // A lossless JPEG (SOF3), which libjpeg does not decode, is not damaged.
      {"lossless.jpg", Bytes{0xff, 0xd8, 0xff, 0xc3, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0},
       "Unsupported JPEG variant: Unsupported JPEG process: SOF type 0xc3"},
      {"bad.ico", Bytes{0, 0, 1, 0, 0, 0}, "Format error decoding ICO: no images in the icon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Files are written inside the loop, one per case, before decoding them.
    if (c.content) test::write_file(dir.file(c.file), *c.content);
    auto result = decode_with_metadata(dir.file(c.file));
    ASSERT_FALSE(result.ok());
    // The decoders' own errors are one message each.
    if (!c.message.starts_with("Impossibile leggere ")) {
      // Read failures are left out of this check, and only decoder errors must be a single
      // message.
      EXPECT_EQ(result.error().chain().size(), 1u);
    }
    if (c.prefix_only) {
      // Library texts after the prefix vary, so only the prefix is compared. The next check
      // requires at least one more character, the library's own detail.
      EXPECT_EQ(result.error().message().substr(0, c.message.size()), c.message)
          << result.error().message();
      EXPECT_GT(result.error().message().size(), c.message.size());
    } else {
      EXPECT_EQ(result.error().full_text(), c.message);
    }
  }
}

// --- The memory limit ---

TEST(MemoryLimit, BufferSizeChecksOverflowAndTheLimit) {
  // 16384 × 8192 × 4 = 536870912, equal to the limit, is accepted, so the limit is inclusive.
  EXPECT_EQ(decode::checked_buffer_size(16384, 8192, 4).value(), 536870912u);  // exactly the limit
  EXPECT_EQ(decode::checked_buffer_size(16384, 8192, 4).ok(), true);
  // 16385 × 8192 × 4 = 536903680, which is 32768 bytes over.
  const auto just_over = decode::checked_buffer_size(16385, 8192, 4);
  ASSERT_FALSE(just_over.ok());
  EXPECT_EQ(just_over.error().message(), kLimitError);
  // Products that wrap around 64 bits to something small must not pass.
  EXPECT_FALSE(decode::checked_buffer_size(1ull << 32, 1ull << 32, 1).ok());
  // (2^32 − 1)² × 16 also exceeds 64 bits.
  EXPECT_FALSE(decode::checked_buffer_size(0xffffffffull, 0xffffffffull, 16).ok());
  // 2^62 × 4 already wraps to 0 before the third factor.
  EXPECT_FALSE(decode::checked_buffer_size(1ull << 62, 4, 4).ok());
}

// Files whose headers claim far more pixels than the limit allows, with almost no data.
TEST(MemoryLimit, EveryDecoderRefusesBeforeAllocating) {
  test::ScratchDir dir;

  test::write_png(dir.file("small.png"), 1, 1, {1, 2, 3}, {});
  Bytes png = test::read_file(dir.file("small.png"));
  // These are the IHDR width and height, big-endian, at offsets 16 and 20. 100000 × 100000 pixels
  // is far beyond the limit at any depth.
  put_be32(png, 16, 100000);
  put_be32(png, 20, 100000);
  // The IHDR CRC covers the chunk type and data, 17 bytes from offset 12. Recomputing it keeps the
  // decoder from rejecting the file on its checksum before it reaches the size check.
  put_be32(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  test::write_file(dir.file("huge.png"), png);

  Bytes jpeg = test::encode_jpeg(8, 8, 3, test::pattern(8, 8, 3));
  // The bound keeps index i + 8 inside the buffer while the SOF0 marker (FF C0) is searched for.
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
      // SOF0 stores height then width as big-endian 16-bit values after the length and precision
      // bytes. 60000 × 60000 × 3 is about 10.8 GB.
      jpeg[i + 5] = 60000 >> 8, jpeg[i + 6] = 60000 & 0xff;  // height
      jpeg[i + 7] = 60000 >> 8, jpeg[i + 8] = 60000 & 0xff;  // width
      break;
    }
  }
  test::write_file(dir.file("huge.jpg"), jpeg);

  // The logical screen is 65535 × 65535 but the only frame is 1 × 1, so the size must come from
  // the screen and not from the frame data.
  test::write_gif(dir.file("huge.gif"), 65535, 65535, {{0, 0, 0}, {9, 9, 9}},
                  {{0, 0, 1, 1, false, {1}, NO_TRANSPARENT_COLOR}});

  // Lossless WebP header: 16383 × 16383 with alpha.
  Bytes webp = text_bytes("RIFF____WEBPVP8L____");
  // VP8L packs width − 1 in bits 0–13, height − 1 in bits 14–27 and the alpha flag in bit 28.
  // 16383 × 16383 × 4 is about 1.07 GB.
  const std::uint32_t bits = 16382u | 16382u << 14 | 1u << 28;
  webp.insert(webp.end(),
              {0x2f, static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
               static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24), 0});
  // The RIFF size is the file length minus the 8 bytes of "RIFF" and the size field.
  put_le32(webp, 4, static_cast<std::uint32_t>(webp.size() - 8));
  // The VP8L chunk holds 5 bytes: the 0x2f signature and the 4 header bytes. The trailing 0 pads
  // the chunk to an even length.
  put_le32(webp, 16, 5);
  test::write_file(dir.file("huge.webp"), webp);

  // This is a 14-byte file header, a 40-byte info header and 16 bytes of pixel data.
  Bytes bmp(14 + 40 + 16, 0);
  bmp[0] = 'B', bmp[1] = 'M';
  put_le32(bmp, 10, 54);
  put_le32(bmp, 14, 40);
  put_le32(bmp, 18, 100000);
  put_le32(bmp, 22, 100000);
  // The image has 1 plane and 24 bits per pixel, so 100000 × 100000 × 3 bytes would be needed.
  bmp[26] = 1, bmp[28] = 24;
  test::write_file(dir.file("huge.bmp"), bmp);

  // The icon directory lists one 32-bit image of 56 bytes, starting at offset 22, right after the
  // directory.
  Bytes icon = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0, 56, 0, 0, 0, 22, 0, 0, 0};
  Bytes dib(56, 0);
  put_le32(dib, 0, 40);
  put_le32(dib, 4, 100000);
  put_le32(dib, 8, 200000);  // twice the height: the AND mask counts too
  dib[12] = 1, dib[14] = 32;
  icon.insert(icon.end(), dib.begin(), dib.end());
  test::write_file(dir.file("huge.ico"), icon);

  // Little-endian TIFF, one directory: 100000 × 100000 grey, one strip.
  Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // Each row is a tag, a type (4 LONG, 3 SHORT) and an inline value. The single strip sits at
  // offset 200 and is 1000 bytes long.
  const std::vector<std::array<std::uint32_t, 3>> entries = {
      {256, 4, 100000}, {257, 4, 100000}, {258, 3, 8},      {259, 3, 1},   {262, 3, 1},
      {273, 4, 200},    {277, 3, 1},      {278, 4, 100000}, {279, 4, 1000}};
  // The entry count is 2 bytes little-endian, which is enough for these 9 entries.
  tiff.insert(tiff.end(), {static_cast<std::uint8_t>(entries.size()), 0});
  for (const auto& [tag, type, value] : entries) {
    Bytes entry(12, 0);
    entry[0] = tag & 0xff, entry[1] = static_cast<std::uint8_t>(tag >> 8);
    entry[2] = static_cast<std::uint8_t>(type);
    // A count of 1 keeps each value inline in bytes 8–11. A SHORT takes the low two bytes that
    // put_le32 writes first.
    entry[4] = 1;
    put_le32(entry, 8, value);
    tiff.insert(tiff.end(), entry.begin(), entry.end());
  }
  // Zero padding supplies a next-directory offset of 0, ending the chain, and covers the strip's
  // 200–1199 range.
  tiff.resize(1200, 0);
  test::write_file(dir.file("huge.tif"), tiff);

  for (const char* name :
       {"huge.png", "huge.jpg", "huge.gif", "huge.webp", "huge.bmp", "huge.ico", "huge.tif"}) {
    SCOPED_TRACE(name);
    auto result = decode_with_metadata(dir.file(name));
    ASSERT_FALSE(result.ok());
    // The error is the same single text for every format, with no decoder prefix.
    EXPECT_EQ(result.error().full_text(), kLimitError);
  }
}

}  // namespace
}  // namespace morfanto::native::imaging
