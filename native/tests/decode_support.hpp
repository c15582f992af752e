// Fixtures for the decoder tests: scratch folders, image writers built on the reference
// libraries, Exif blocks and a runner for outside tools.
#pragma once

#include <gif_lib.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "imaging/image.hpp"
#include "temporary_folder.hpp"

// run hands this process's environment to posix_spawnp through this variable, so the child sees
// the same environment.
extern char** environ;

namespace morfanto::native::imaging::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder, removed with everything in it at the end of the test.
class ScratchDir : public morfanto::test::TemporaryFolder {
 public:
  ScratchDir() : TemporaryFolder("morfanto-decode-test-") {}
};

// Writes the bytes unchanged and replaces any existing file. ASSERT_TRUE only returns from this
// helper, so a failed write marks the test as failed but does not stop the caller.
inline void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline void write_text(const std::string& path, const std::string& text) {
  // Goes through write_file, so the characters are written without any line-ending conversion.
  write_file(path, Bytes(text.begin(), text.end()));
}

// Writes a number into `bytes` at `at`, big- or little-endian, as file headers hold them.
inline void put_be32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  // Byte i takes the bits from 24 − 8i upward, so 0x01020304 becomes 01 02 03 04. The caller must
  // leave room for four bytes starting at at.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
inline void put_le16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  // Low byte first, so 0x1234 becomes 34 12.
  bytes[at] = static_cast<std::uint8_t>(value & 0xff);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
inline void put_le32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  // Byte i takes the bits from 8i upward, so 0x01020304 becomes 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline Bytes read_file(const std::string& path) {
  // Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Runs a program with the given arguments (found through PATH); its exit status, or -1.
inline int run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // argv holds pointers into the argument strings, so those strings must outlive the call. The
  // const_cast only satisfies the spawn call's non-const signature.
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  // If the spawn fails, returns -1 without waiting.
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) < 0) return -1;
  // A child ended by a signal also gives -1, which no normal exit status (0 to 255) can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A test pattern: every pixel and channel different, so misplaced pixels show.
inline Bytes pattern(std::uint32_t width, std::uint32_t height, int channels, int seed = 0) {
  Bytes bytes(std::size_t{width} * height * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // i counts over every channel byte. Because 251 is prime and 37 is not a multiple of it, any
    // 251 consecutive bytes hold different values from 0 to 250. With seed 0 the sequence starts
    // 11, 48, 85; a different seed shifts the whole sequence.
    bytes[i] =
        static_cast<std::uint8_t>((i * 37 + static_cast<std::size_t>(seed) * 101 + 11) % 251);
  }
  return bytes;
}

// 16-bit samples in native byte order.
inline Bytes pattern16(std::uint32_t width, std::uint32_t height, int channels) {
  Bytes bytes(std::size_t{width} * height * static_cast<std::size_t>(channels) * 2);
  for (std::size_t i = 0; i < bytes.size() / 2; ++i) {
    // Values stay below 65521 and advance by 7919 per sample, for example 257, 8176, 16095. memcpy
    // stores each value in the host's byte order, which write_png and write_tiff expect for 16-bit
    // data.
    const std::uint16_t value = static_cast<std::uint16_t>((i * 7919 + 257) % 65521);
    std::memcpy(bytes.data() + i * 2, &value, 2);
  }
  return bytes;
}

// --- Exif ---------------------------------------------------------------------------------------

// A TIFF-structured Exif block whose first directory holds an unrelated tag and Orientation.
inline Bytes exif_block(int orientation, bool little_endian = true) {
  Bytes b;
  // Writes a 16-bit value in the block's byte order: low byte first for little-endian, high byte
  // first for big-endian.
  auto u16 = [&](std::uint16_t v) {
    if (little_endian) {
      b.push_back(v & 0xff), b.push_back(v >> 8);
    } else {
      b.push_back(v >> 8), b.push_back(v & 0xff);
    }
  };
  // A 32-bit value is written as two 16-bit halves, low half first when little-endian.
  auto u32 = [&](std::uint32_t v) {
    if (little_endian) {
      u16(v & 0xffff), u16(v >> 16);
    } else {
      u16(v >> 16), u16(v & 0xffff);
    }
  };
  // The TIFF byte-order mark: "II" means little-endian and "MM" means big-endian.
  b.push_back(little_endian ? 'I' : 'M');
  b.push_back(little_endian ? 'I' : 'M');
  u16(42);
  // The first directory starts at offset 8, right after this 8-byte header.
  u32(8);
  u16(2);                                                              // two entries
  // A 4-byte ASCII value fits in the 4-byte value field, so it is stored inline. Its bytes are
  // copied as they are, because text has no byte order.
  u16(0x010f), u16(2), u32(4), b.insert(b.end(), {'A', 'c', 'm', 0});  // Make, ASCII, "Acm"
  // Orientation has type SHORT and count 1. The value fills the first two bytes of the value field
  // and zeros pad the other two. In the resulting 38-byte block the value starts at offset 30,
  // which garbled_blocks relies on.
  u16(0x0112), u16(3), u32(1), u16(static_cast<std::uint16_t>(orientation)), u16(0);
  u32(0);  // no next directory
  return b;
}

inline Bytes with_exif_header(const Bytes& tiff) {
  // The prefix carried by JPEG APP1 segments, and optionally by WebP EXIF chunks.
  Bytes b = {'E', 'x', 'i', 'f', 0, 0};
  b.insert(b.end(), tiff.begin(), tiff.end());
  return b;
}

// A profile-shaped block of the given size: a 128-byte header with the length, "acsp", an RGB
// data colour space and an XYZ connection space, an empty tag table, then filler.
inline Bytes icc_profile(std::size_t size, const char* colour_space = "RGB ") {
  // size must be at least 132 so the 128-byte header and the tag count fit. Bytes from 132 onward
  // get filler; the rest stay zero unless they are set below.
  Bytes p(size);
  for (std::size_t i = 132; i < size; ++i) p[i] = static_cast<std::uint8_t>(i * 13 + 5);
  const auto length = static_cast<std::uint32_t>(size);
  // The profile size, big-endian, in bytes 0 to 3, in the same way put_be32 writes it.
  p[0] = length >> 24, p[1] = length >> 16 & 0xff, p[2] = length >> 8 & 0xff, p[3] = length & 0xff;
  p[8] = 2, p[9] = 0x10;                  // version 2.1
  std::memcpy(p.data() + 12, "mntr", 4);  // display class
  // colour_space must point to four characters; the default "RGB " ends in a space.
  std::memcpy(p.data() + 16, colour_space, 4);
  std::memcpy(p.data() + 20, "XYZ ", 4);
  std::memcpy(p.data() + 36, "acsp", 4);
  // D50 illuminant
  const std::uint8_t d50[12] = {0, 0, 0xf6, 0xd6, 0, 1, 0, 0, 0, 0, 0xd3, 0x2d};
  std::memcpy(p.data() + 68, d50, 12);
  return p;  // tag count at 128 stays 0
}

// --- PNG ----------------------------------------------------------------------------------------

struct PngOptions {
  // Passed straight to png_set_IHDR along with bit_depth. The pixel bytes must match the row
  // layout these two produce.
  int colour_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  bool interlaced = false;
  // Written as an iCCP chunk when set.
  std::optional<Bytes> icc;
  std::optional<Bytes> exif;
  // When true, the eXIf chunk comes after the image data instead of before it.
  bool exif_after_pixels = false;
  // When not empty, written as PLTE. palette_alpha and transparent_colour each become a tRNS
  // chunk.
  std::vector<png_color> palette;
  std::vector<png_byte> palette_alpha;  // tRNS for palettes
  std::optional<png_color_16> transparent_colour;
};

// Writes rows as given (16-bit samples in native byte order; low bit depths packed).
inline void write_png(const std::string& path, std::uint32_t width, std::uint32_t height,
                      const Bytes& pixels, const PngOptions& options) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // If the file cannot be opened, this returns from the helper before libpng is used.
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, options.bit_depth, options.colour_type,
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!options.palette.empty()) {
    png_set_PLTE(png, info, options.palette.data(), static_cast<int>(options.palette.size()));
  }
  if (!options.palette_alpha.empty()) {
    png_set_tRNS(png, info, options.palette_alpha.data(),
                 static_cast<int>(options.palette_alpha.size()), nullptr);
  }
  if (options.transparent_colour) {
    png_color_16 colour = *options.transparent_colour;
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  if (options.icc) {
    png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE, options.icc->data(),
                 static_cast<png_uint_32>(options.icc->size()));
  }
  // Set before png_write_info, so the eXIf chunk goes out with the header chunks, ahead of the
  // image data.
  if (options.exif && !options.exif_after_pixels) {
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(options.exif->size()),
                   const_cast<png_bytep>(options.exif->data()));
  }
  png_write_info(png, info);
  // PNG stores 16-bit samples big-endian, so on a little-endian host libpng swaps the bytes of
  // each native-order sample as it writes.
  if (options.bit_depth == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  // One pass normally, seven for Adam7. Each pass is given the full rows, and libpng picks out the
  // pixels that pass needs.
  const int passes = png_set_interlace_handling(png);
  // Bytes per row, computed from width, bit depth and colour type: for example 9 for three RGB
  // pixels at 8 bits. pixels must hold height × stride bytes.
  const std::size_t stride = png_get_rowbytes(png, info);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < height; ++y) {
      png_write_row(png, const_cast<png_bytep>(pixels.data() + y * stride));
    }
  }
  // Set after the rows, so png_write_end writes the chunk after the image data.
  if (options.exif && options.exif_after_pixels) {
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(options.exif->size()),
                   const_cast<png_bytep>(options.exif->data()));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// --- JPEG ---------------------------------------------------------------------------------------

// A baseline JPEG at quality 100 without chroma subsampling.
inline Bytes encode_jpeg(std::uint32_t width, std::uint32_t height, int components,
                         const Bytes& pixels, J_COLOR_SPACE space = JCS_UNKNOWN) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output buffer and reports its size when compression finishes.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  // An explicit colour space wins. Otherwise one component means grey and any other count means
  // RGB.
  info.in_color_space = space != JCS_UNKNOWN ? space : components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  // The defaults use 2 × 2 luma sampling. Setting every component to 1 × 1 afterwards turns off
  // chroma subsampling.
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < height) {
    // Rows are packed, so row r starts at byte r × width × components. One scanline is written per
    // call.
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + info.next_scanline * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  // The buffer from jpeg_mem_dest is released with free once its bytes have been copied.
  std::free(buffer);
  return out;
}

// Inserts marker segments right after SOI.
inline Bytes with_segments(const Bytes& jpeg, const std::vector<std::pair<int, Bytes>>& segments) {
  // Keeps the first two bytes, the SOI marker, so the new segments come before everything else.
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  for (const auto& [marker, payload] : segments) {
    // The length field counts its own two bytes but not the marker: a 44-byte payload gets 46,
    // written as 00 2e. A payload can be at most 65533 bytes to fit the 16-bit field.
    const std::size_t length = payload.size() + 2;
    out.insert(out.end(),
               {0xff, static_cast<std::uint8_t>(marker), static_cast<std::uint8_t>(length >> 8),
                static_cast<std::uint8_t>(length & 0xff)});
    out.insert(out.end(), payload.begin(), payload.end());
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// One APP2 "ICC_PROFILE" chunk: sequence number (from 1) and chunk count, then its bytes.
inline Bytes icc_chunk(const Bytes& profile, std::size_t begin, std::size_t end, int sequence,
                       int count) {
  // The identifier "ICC_PROFILE" followed by a terminating zero, twelve bytes in all.
  Bytes b = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
  b.push_back(static_cast<std::uint8_t>(sequence));
  b.push_back(static_cast<std::uint8_t>(count));
  // Copies profile bytes from begin up to, but not including, end. Both must lie within the
  // profile.
  b.insert(b.end(), profile.begin() + static_cast<std::ptrdiff_t>(begin),
           profile.begin() + static_cast<std::ptrdiff_t>(end));
  return b;
}

// --- GIF ----------------------------------------------------------------------------------------

struct GifFrame {
  // Position and size of the frame on the logical screen.
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<GifByteType> indices;  // width × height, rows from the top
  // The colour index drawn as transparent, or NO_TRANSPARENT_COLOR for none.
  int transparent = NO_TRANSPARENT_COLOR;
};

// A GIF89a with a global colour table and the given frames.
inline void write_gif(const std::string& path, int screen_width, int screen_height,
                      const std::vector<GifColorType>& colours,
                      const std::vector<GifFrame>& frames) {
  int error = 0;
  // false lets giflib overwrite an existing file.
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  // Graphics control extensions require GIF89a.
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  ASSERT_NE(map, nullptr) << "colour count must be a power of two";
  // Sets the screen size, colour resolution 8, background index 0 and the global colour map.
  ASSERT_EQ(EGifPutScreenDesc(gif, screen_width, screen_height, 8, 0, map), GIF_OK);
  for (const auto& frame : frames) {
    // Each frame gets a graphics control extension ahead of its image descriptor, carrying its
    // transparent index.
    GraphicsControlBlock control{};
    control.TransparentColor = frame.transparent;
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension),
              GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height,
                               frame.interlaced, nullptr),
              GIF_OK);
    std::vector<int> order;
    // Interlaced rows are written in the four GIF passes: 0, 8, 16… then 4, 12… then 2, 6… then
    // the odd rows. For height 5 the order is 0, 4, 2, 1, 3.
    if (frame.interlaced) {
      for (int start : {0, 4, 2, 1}) {
        const int step = start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2;
        for (int y = start; y < frame.height; y += step) order.push_back(y);
      }
    } else {
      for (int y = 0; y < frame.height; ++y) order.push_back(y);
    }
    for (int y : order) {
      // Writes one row of indices per call, in the order built above.
      ASSERT_EQ(EGifPutLine(gif, const_cast<GifByteType*>(frame.indices.data() + y * frame.width),
                            frame.width),
                GIF_OK);
    }
  }
  GifFreeMapObject(map);
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// --- WebP ---------------------------------------------------------------------------------------

inline Bytes encode_webp(std::uint32_t width, std::uint32_t height, const Bytes& pixels, bool alpha,
                         bool lossless) {
  std::uint8_t* out = nullptr;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // Rows are packed at 4 bytes per pixel with alpha and 3 without.
  const int stride = w * (alpha ? 4 : 3);
  std::size_t size = 0;
  if (lossless) {
    size = alpha ? WebPEncodeLosslessRGBA(pixels.data(), w, h, stride, &out)
                 : WebPEncodeLosslessRGB(pixels.data(), w, h, stride, &out);
  } else {
    // Lossy encoding uses quality 90.
    size = alpha ? WebPEncodeRGBA(pixels.data(), w, h, stride, 90, &out)
                 : WebPEncodeRGB(pixels.data(), w, h, stride, 90, &out);
  }
  // A size of 0 gives empty bytes. WebPFree releases the encoder's buffer after the copy.
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

// Wraps a WebP file in an extended container with ICCP and EXIF chunks.
inline Bytes webp_with_chunks(const Bytes& webp, const std::optional<Bytes>& icc,
                              const std::optional<Bytes>& exif) {
  WebPMux* mux = WebPMuxNew();
  const WebPData image{webp.data(), webp.size()};
  // The final 1 makes the mux copy the data, so the local WebPData views can go out of scope.
  WebPMuxSetImage(mux, &image, 1);
  if (icc) {
    const WebPData data{icc->data(), icc->size()};
    WebPMuxSetChunk(mux, "ICCP", &data, 1);
  }
  if (exif) {
    const WebPData data{exif->data(), exif->size()};
    WebPMuxSetChunk(mux, "EXIF", &data, 1);
  }
  WebPData assembled{};
  // Builds the extended container with its chunks in memory owned by assembled, which
  // WebPDataClear frees after the copy.
  WebPMuxAssemble(mux, &assembled);
  Bytes bytes(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return bytes;
}

// A lossless animation of RGBA frames, 100 ms each.
inline Bytes webp_animation(std::uint32_t width, std::uint32_t height,
                            const std::vector<Bytes>& frames) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder =
      WebPAnimEncoderNew(static_cast<int>(width), static_cast<int>(height), &options);
  WebPConfig config;
  WebPConfigInit(&config);
  // Every frame is encoded lossless.
  config.lossless = 1;
  int timestamp = 0;
  for (const auto& frame : frames) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    // Uses ARGB storage, which lossless encoding works on. Each frame must hold width × height × 4
    // RGBA bytes.
    picture.use_argb = 1;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    WebPPictureImportRGBA(&picture, frame.data(), static_cast<int>(width) * 4);
    // Frames start at 0, 100, 200 ms and so on, so each lasts 100 ms.
    WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
    WebPPictureFree(&picture);
    timestamp += 100;
  }
  // A final call with no picture ends the animation and sets the last frame's duration from this
  // timestamp.
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data{};
  WebPAnimEncoderAssemble(encoder, &data);
  Bytes bytes(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return bytes;
}

// --- TIFF ---------------------------------------------------------------------------------------

struct TiffOptions {
  std::uint16_t photometric = PHOTOMETRIC_RGB;
  std::uint16_t samples = 3;
  std::uint16_t bits = 8;
  std::uint16_t sample_format = SAMPLEFORMAT_UINT;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint32_t tile = 0;  // tile side (a multiple of 16), 0 for strips of two rows
  // When unset, no Orientation tag is written.
  std::optional<std::uint16_t> orientation;
  std::optional<Bytes> icc;
  std::vector<std::uint16_t> palette;  // red, green, blue maps (3 × 2^bits entries)
};

// Writes interleaved pixels (native byte order), splitting planes or tiles as asked.
inline void write_tiff(const std::string& path, std::uint32_t width, std::uint32_t height,
                       const Bytes& pixels, const TiffOptions& o) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, o.samples);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, o.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, o.sample_format);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, o.photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, o.planar);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, o.compression);
  // RGB with four samples, or grey with two, carries an alpha sample, which is declared as
  // unassociated alpha.
  const bool has_alpha = (o.photometric == PHOTOMETRIC_RGB && o.samples == 4) ||
                         (o.photometric == PHOTOMETRIC_MINISBLACK && o.samples == 2);
  if (has_alpha) {
    const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (o.orientation) TIFFSetField(tiff, TIFFTAG_ORIENTATION, *o.orientation);
  if (o.icc) {
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(o.icc->size()),
                 o.icc->data());
  }
  if (!o.palette.empty()) {
    const std::size_t n = o.palette.size() / 3;
    // The flat palette splits into thirds: red entries first, then green, then blue.
    TIFFSetField(tiff, TIFFTAG_COLORMAP, o.palette.data(), o.palette.data() + n,
                 o.palette.data() + 2 * n);
  }
  // Whole bytes per sample, for example 2 for 16 bits. Depths below 8 go to the packed branch,
  // which does not use this.
  const std::size_t sample_bytes = o.bits >= 8 ? o.bits / 8u : 1;
  const std::size_t pixel_bytes = sample_bytes * o.samples;
  const bool separate = o.planar == PLANARCONFIG_SEPARATE;
  // Separate planes mean one plane per sample, each unit a single sample. Contiguous data is one
  // plane of whole pixels. For 8-bit RGB, separate gives 3 planes with 1-byte units and contiguous
  // gives 1 plane with 3-byte units.
  const std::size_t planes = separate ? o.samples : 1;
  const std::size_t unit = separate ? sample_bytes : pixel_bytes;
  // Gathers one plane (or all samples) of a block of the image; outside the image stays zero.
  auto gather = [&](std::size_t plane, std::uint32_t x0, std::uint32_t y0, std::uint32_t w,
                    std::uint32_t h) {
    Bytes block(std::size_t{w} * h * unit);
    // The loops stop at the image edge, so any part of a block past the right or bottom edge stays
    // zero.
    for (std::uint32_t y = 0; y < h && y0 + y < height; ++y) {
      for (std::uint32_t x = 0; x < w && x0 + x < width; ++x) {
        // The pixel's offset in the interleaved input, plus plane × sample_bytes to reach a single
        // sample when planes are separate.
        const std::uint8_t* in = pixels.data() +
                                 ((std::size_t{y0} + y) * width + x0 + x) * pixel_bytes +
                                 (separate ? plane * sample_bytes : 0);
        std::memcpy(block.data() + (std::size_t{y} * w + x) * unit, in, unit);
      }
    }
    return block;
  };
  if (o.bits < 8) {
    // Packed low bit depths: rows are given already packed, one strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    // The whole buffer goes into strip 0 as given, so its size must equal the packed image size.
    const tmsize_t size = static_cast<tmsize_t>(pixels.size());
    ASSERT_EQ(TIFFWriteEncodedStrip(tiff, 0, const_cast<std::uint8_t*>(pixels.data()), size), size);
  } else if (o.tile != 0) {
    // TIFF requires tile sides that are multiples of 16.
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, o.tile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, o.tile);
    // Tiles are written plane by plane, then row by row of tiles. Each tile is a full square, even
    // at the image edge.
    for (std::size_t plane = 0; plane < planes; ++plane) {
      for (std::uint32_t y = 0; y < height; y += o.tile) {
        for (std::uint32_t x = 0; x < width; x += o.tile) {
          Bytes block = gather(plane, x, y, o.tile, o.tile);
          ASSERT_GE(TIFFWriteTile(tiff, block.data(), x, y, 0, static_cast<std::uint16_t>(plane)),
                    0);
        }
      }
    }
  } else {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
    for (std::size_t plane = 0; plane < planes; ++plane) {
      for (std::uint32_t y = 0; y < height; y += 2) {
        // When the height is odd, the last strip holds one row: height 5 gives strips at rows 0, 2
        // and 4 with 2, 2 and 1 rows.
        const std::uint32_t rows = std::min(2u, height - y);
        Bytes block = gather(plane, 0, y, width, rows);
        // Maps a row and plane to its strip number. For separate planes the numbering continues
        // from one plane to the next.
        const tstrip_t strip = TIFFComputeStrip(tiff, y, static_cast<std::uint16_t>(plane));
        ASSERT_GE(
            TIFFWriteEncodedStrip(tiff, strip, block.data(), static_cast<tmsize_t>(block.size())),
            0);
      }
    }
  }
  // Closing writes the directory and finishes the file.
  TIFFClose(tiff);
}

// --- Checks -------------------------------------------------------------------------------------

inline std::vector<int> pixel_at(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t size = image.bytes_per_pixel();
  // x and y must lie inside the image. Each sample comes back as an int from 0 to 255, ready for
  // direct comparison with expected values.
  const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * size;
  return std::vector<int>(p, p + size);
}

// Largest difference of any 8-bit sample between an image and expected bytes.
inline int max_difference(const Bytes& a, const Bytes& b) {
  // Different sizes return 1 << 20, which is above any byte difference of 255, so every tolerance
  // check fails.
  if (a.size() != b.size()) return 1 << 20;
  int worst = 0;
  // The bytes are promoted to int before subtracting, so a difference such as 3 − 250 is negative
  // before abs is applied.
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

}  // namespace morfanto::native::imaging::test
