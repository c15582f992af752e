/*
 * Decodes the first image of a TIFF from an already opened Input. libtiff reads through stdio
 * callbacks over the Input's file, and its first error message becomes the text of any failure.
 * After the header, the width, height, orientation (1..8) and ICC profile are read. A StoredSize
 * is then built from the declared decoded byte count, the compression's expansion bound and the
 * input length, and passed to allocate_image. Layouts that stored_layout recognises are copied
 * strip by strip or tile by tile through place_block; every other layout goes through libtiff's
 * RGBA reader in bands of rows, giving Rgb8 or Rgba8. The orientation is returned, not applied.
 */
#include "imaging/decode/tiff_decoder.hpp"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/decode/errors.hpp"
#include "imaging/decode/limits.hpp"

namespace morfanto::native::imaging::decode {

namespace {

// libtiff's input procedures over the already opened input.
std::FILE* file_of(thandle_t handle) { return static_cast<const Input*>(handle)->file; }
// A zero or negative count reads nothing; otherwise the result is whatever fread delivered, so a
// read that stops at end of file gives a short count.
tmsize_t read_proc(thandle_t handle, void* out, tmsize_t count) {
  if (count <= 0) return 0;
  return static_cast<tmsize_t>(
      std::fread(out, 1, static_cast<std::size_t>(count), file_of(handle)));
}
// The file is opened read-only, so any write is refused with -1.
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return -1; }
toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  // An offset above INT64_MAX cannot become an off_t, so it fails with all ones, libtiff's error
  // value, instead of turning negative.
  if (offset > static_cast<toff_t>(INT64_MAX)) return static_cast<toff_t>(-1);
  if (fseeko(file_of(handle), static_cast<off_t>(offset), whence) != 0) {
    return static_cast<toff_t>(-1);
  }
  // Like lseek, the result is the position after the seek.
  const off_t position = ftello(file_of(handle));
  return position < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(position);
}
// Nothing is closed here: the FILE belongs to the Input, and decode_tiff destroys the TIFF handle
// before it returns.
int close_proc(thandle_t) { return 0; }
// The size is the Input's length, not one measured from the file.
toff_t size_proc(thandle_t handle) { return static_cast<const Input*>(handle)->length; }
// Returning 0 reports that no mapping exists, so all data comes through read_proc.
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

// How many bytes of pixel data one stored byte can give at most, by compression scheme.
std::uint64_t max_expansion(std::uint16_t compression) {
  // The factor becomes the second field of the StoredSize that decode_tiff hands to
  // allocate_image, next to the declared size and the file length.
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:  // a run of 128 equal bytes in two
      return 64;
    case COMPRESSION_LZW:  // codes of up to 12 bits, strings of up to about 3,800 bytes: ≈ 1,360
      return 2048;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:  // 258 bytes from a pair of codes of at least two bits
      return 1032;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:  // Huffman JPEG: at most 512 pixels a byte, of up to four samples
      return 2048;
    default:
      // Fax codes store a blank row in one bit and zstd a block of one repeated byte 32768 times
      // smaller, so for the other schemes only far larger claims are refused.
      return 1 << 16;
  }
}

// The pixel data that the first image's strips or tiles hold once decoded; 0 when libtiff cannot
// say.
std::uint64_t declared_data_bytes(TIFF* tiff, std::uint32_t height) {
  // For tiles, one tile's decoded size is multiplied by the tile count, which for separate planes
  // already counts every plane.
  if (TIFFIsTiled(tiff)) {
    return saturating_product(TIFFTileSize64(tiff), TIFFNumberOfTiles(tiff));
  }
  std::uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  // TIFFVStripSize64 over all rows measures one plane, so separate planes multiply it by the
  // sample count; interleaved data is already counted whole.
  return saturating_product(TIFFVStripSize64(tiff, height),
                            planar == PLANARCONFIG_SEPARATE ? samples : 1);
}

// The name libtiff knows the file by; it starts the messages about the file.
constexpr const char* kFileName = "image";
// This must stay kFileName followed by ": " for on_error to recognise and strip it.
constexpr std::string_view kMessagePrefix = "image: ";

// Keeps the first error message for the result; warnings are dropped.
struct Messages {
  // Empty until the first error arrives; later errors never replace it.
  std::string first_error;
};

// Only the first error is formatted, cut to 511 characters by vsnprintf and stripped of the
// "image: " prefix. Returning non-zero keeps libtiff from also passing the message to its global
// handler.
int on_error(TIFF*, void* user_data, const char*, const char* format, va_list arguments) {
  auto* messages = static_cast<Messages*>(user_data);
  if (messages->first_error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string_view message = text;
    if (message.substr(0, kMessagePrefix.size()) == kMessagePrefix) {
      message.remove_prefix(kMessagePrefix.size());
    }
    messages->first_error = message;
  }
  return 1;
}

// Warnings are taken the same way and dropped, so nothing is printed.
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The sample layout of an image that can be copied out as it is stored.
struct StoredLayout {
  PixelForm form;
  std::size_t samples;       // per pixel
  std::size_t sample_bytes;  // 1, 2 or 4
  // True when each sample is stored in its own plane, so a block holds one sample per pixel and is
  // spread into every pixel.
  bool separate_planes;
};

// Ten combinations of photometric, sample count, bit depth and sample format map to a PixelForm.
// Anything else, including a missing photometric tag, signed or float grey, or extra samples,
// gives nullopt and goes to the RGBA reader.
std::optional<StoredLayout> stored_layout(TIFF* tiff) {
  std::uint16_t photometric = 0;
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return std::nullopt;
  std::uint16_t samples = 1, bits = 1, sample_format = SAMPLEFORMAT_UINT,
                planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sample_format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);

  const bool separate = planar == PLANARCONFIG_SEPARATE;
  if (photometric == PHOTOMETRIC_MINISBLACK && sample_format == SAMPLEFORMAT_UINT) {
    if (samples == 1 && bits == 8) return StoredLayout{PixelForm::Grey8, 1, 1, separate};
    if (samples == 2 && bits == 8) return StoredLayout{PixelForm::GreyAlpha8, 2, 1, separate};
    if (samples == 1 && bits == 16) return StoredLayout{PixelForm::Grey16, 1, 2, separate};
    if (samples == 2 && bits == 16) return StoredLayout{PixelForm::GreyAlpha16, 2, 2, separate};
  }
  if (photometric == PHOTOMETRIC_RGB && sample_format == SAMPLEFORMAT_UINT) {
    if (samples == 3 && bits == 8) return StoredLayout{PixelForm::Rgb8, 3, 1, separate};
    if (samples == 4 && bits == 8) return StoredLayout{PixelForm::Rgba8, 4, 1, separate};
    if (samples == 3 && bits == 16) return StoredLayout{PixelForm::Rgb16, 3, 2, separate};
    if (samples == 4 && bits == 16) return StoredLayout{PixelForm::Rgba16, 4, 2, separate};
  }
  if (photometric == PHOTOMETRIC_RGB && sample_format == SAMPLEFORMAT_IEEEFP && bits == 32) {
    if (samples == 3) return StoredLayout{PixelForm::RgbF32, 3, 4, separate};
    if (samples == 4) return StoredLayout{PixelForm::RgbaF32, 4, 4, separate};
  }
  return std::nullopt;
}

// Copies one decoded strip or tile (rows × columns of one plane, or of all samples when the
// planes are interleaved) into the image at (left, top).
void place_block(const std::uint8_t* block, std::size_t block_width, std::size_t rows,
                 std::size_t left, std::size_t top, std::size_t plane, const StoredLayout& layout,
                 Image& image) {
  // For example, Rgba16 with separate planes has pixel_bytes 8 and block_pixel_bytes 2.
  const std::size_t pixel_bytes = layout.samples * layout.sample_bytes;
  const std::size_t block_pixel_bytes = layout.separate_planes ? layout.sample_bytes : pixel_bytes;
  // Edge tiles and the last strip can reach past the image, so the copy is clipped while the
  // source stride stays the full block width. For example, a 256-wide tile at left 768 in a
  // 1000-wide image copies 232 columns.
  const std::size_t columns = std::min<std::size_t>(block_width, image.width - left);
  rows = std::min<std::size_t>(rows, image.height - top);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* in = block + r * block_width * block_pixel_bytes;
    std::uint8_t* out = image.pixels.data() + ((top + r) * image.width + left) * pixel_bytes;
    if (!layout.separate_planes) {
      std::memcpy(out, in, columns * pixel_bytes);
      continue;
    }
    // A plane's sample lands at offset plane × sample_bytes in each pixel; for example, plane 2 of
    // Rgb16 fills bytes 4 and 5.
    out += plane * layout.sample_bytes;
    for (std::size_t c = 0; c < columns; ++c) {
      std::memcpy(out + c * pixel_bytes, in + c * layout.sample_bytes, layout.sample_bytes);
    }
  }
}

// Fills an image already allocated with the layout's form and the file's size, reading each
// plane's blocks in turn. Failures carry libtiff's first error or "read error".
Status read_stored(TIFF* tiff, const StoredLayout& layout, Image& image, const Messages& messages) {
  auto failure = [&] {
    return decoding_error(ImageFormat::Tiff,
                          messages.first_error.empty() ? "read error" : messages.first_error);
  };
  const std::size_t planes = layout.separate_planes ? layout.samples : 1;
  const std::size_t block_pixel_bytes =
      layout.separate_planes ? layout.sample_bytes : layout.samples * layout.sample_bytes;

  if (TIFFIsTiled(tiff)) {
    std::uint32_t tile_width = 0, tile_height = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_height);
    // With a zero tile dimension the loops below could not advance, so it counts as a failure.
    if (tile_width == 0 || tile_height == 0) return failure();
    auto tile_bytes = checked_buffer_size(tile_width, tile_height, block_pixel_bytes);
    if (!tile_bytes) return std::move(tile_bytes).error();
    // The buffer is sized from the layout, and libtiff's own tile size must match it exactly, so
    // place_block's stride assumptions hold.
    if (static_cast<std::uint64_t>(TIFFTileSize64(tiff)) != *tile_bytes) return failure();
    std::vector<std::uint8_t> tile(*tile_bytes);
    for (std::size_t plane = 0; plane < planes; ++plane) {
      for (std::uint64_t y = 0; y < image.height; y += tile_height) {
        for (std::uint64_t x = 0; x < image.width; x += tile_width) {
          // The tile containing (x, y) in this plane; z is 0 because only two-dimensional images
          // are read.
          const ttile_t index =
              TIFFComputeTile(tiff, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0,
                              static_cast<std::uint16_t>(plane));
          if (TIFFReadEncodedTile(tiff, index, tile.data(), static_cast<tmsize_t>(tile.size())) <
              0) {
            return failure();
          }
          place_block(tile.data(), tile_width, tile_height, x, y, plane, layout, image);
        }
      }
    }
    return Unit{};
  }

  std::uint32_t rows_per_strip = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
  // A missing RowsPerStrip defaults in libtiff to 2^32−1, which this clamp turns into the image
  // height; 0 becomes 1.
  rows_per_strip = std::clamp<std::uint32_t>(rows_per_strip, 1, image.height);
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * block_pixel_bytes;
  // A decoded row must be exactly width × block_pixel_bytes, so a strip of n rows is n ×
  // row_bytes.
  if (static_cast<std::uint64_t>(TIFFScanlineSize64(tiff)) != row_bytes) return failure();
  // One buffer of a full strip is reused for every strip of every plane.
  std::vector<std::uint8_t> strip(row_bytes * rows_per_strip);
  for (std::size_t plane = 0; plane < planes; ++plane) {
    for (std::uint64_t y = 0; y < image.height; y += rows_per_strip) {
      // The last strip can be shorter; for example, height 100 with 32 rows per strip reads 32,
      // 32, 32 and 4 rows.
      const std::size_t rows = std::min<std::uint64_t>(rows_per_strip, image.height - y);
      const tstrip_t index =
          TIFFComputeStrip(tiff, static_cast<std::uint32_t>(y), static_cast<std::uint16_t>(plane));
      const tmsize_t wanted = static_cast<tmsize_t>(rows * row_bytes);
      // Each strip must decode to exactly the bytes its rows need.
      if (TIFFReadEncodedStrip(tiff, index, strip.data(), wanted) != wanted) return failure();
      place_block(strip.data(), image.width, rows, 0, y, plane, layout, image);
    }
  }
  return Unit{};
}

struct RgbaReaderEnd {
  void operator()(TIFFRGBAImage* reader) const { TIFFRGBAImageEnd(reader); }
};

// Rows handed over per call of the RGBA reader: whole strips or tiles, so that each is decoded
// once, and at least 64 rows, so that rows of a single line cost no call each.
std::uint32_t band_height(TIFF* tiff, std::uint32_t height) {
  std::uint32_t unit = 0;
  if (TIFFIsTiled(tiff)) {
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
  } else {
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
  }
  unit = std::clamp<std::uint32_t>(unit, 1, height);
  // A unit of 8 rows gives 8 × 8 = 64; a unit of 100 gives 100, because 64 / 100 is 0 and is
  // raised to 1.
  const std::uint64_t band = std::uint64_t{unit} * std::max<std::uint32_t>(1, 64 / unit);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(band, height));
}

// Any other layout, through libtiff's RGBA reader, one band of rows at a time and without its own
// orientation handling.
Result<Image> read_rgba(TIFF* tiff, std::uint32_t width, std::uint32_t height,
                        const StoredSize& stored, const Messages& messages) {
  // libtiff writes its refusal reason into this buffer, which it expects to be 1024 characters.
  char message[1024] = {};
  // These refuse layouts that libtiff's reader cannot turn into RGBA ("Sorry, can not handle …").
  if (!TIFFRGBAImageOK(tiff, message)) return unsupported_variant_error(ImageFormat::Tiff, message);
  TIFFRGBAImage reader{};
  // The third argument asks the reader to stop at the first error.
  if (!TIFFRGBAImageBegin(&reader, tiff, 1, message)) {
    return unsupported_variant_error(ImageFormat::Tiff, message);
  }
  // From here on, TIFFRGBAImageEnd runs on every return.
  std::unique_ptr<TIFFRGBAImage, RgbaReaderEnd> end(&reader);
  // Rows come out as stored; the orientation is applied later like in every other format.
  reader.orientation = ORIENTATION_TOPLEFT;
  reader.req_orientation = ORIENTATION_TOPLEFT;
  // Without an alpha sample, the raster's alpha byte is skipped and the image is Rgb8.
  const bool alpha = reader.alpha != 0;

  auto image = allocate_image(ImageFormat::Tiff, width, height,
                              alpha ? PixelForm::Rgba8 : PixelForm::Rgb8, stored);
  if (!image) return image;
  const std::uint32_t band = band_height(tiff, height);
  // Sized in bytes at 4 per pixel through checked_buffer_size, then held as one 32-bit word per
  // pixel.
  auto raster_size = checked_buffer_size(width, band, 4);
  if (!raster_size) return std::move(raster_size).error();
  std::vector<std::uint32_t> raster(*raster_size / 4);
  std::uint8_t* out = image->pixels.data();
  for (std::uint32_t top = 0; top < height; top += band) {
    const std::uint32_t rows = std::min(band, height - top);
    // row_offset chooses the band that TIFFRGBAImageGet fills, top row first because of the
    // top-left orientation set above.
    reader.row_offset = static_cast<int>(top);
    reader.col_offset = 0;
    if (!TIFFRGBAImageGet(&reader, raster.data(), width, rows)) {
      return decoding_error(ImageFormat::Tiff,
                            messages.first_error.empty() ? "read error" : messages.first_error);
    }
    // Only width × rows words hold pixels in the last, shorter band.
    const std::size_t count = std::size_t{width} * rows;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t pixel = raster[i];
      *out++ = static_cast<std::uint8_t>(TIFFGetR(pixel));
      *out++ = static_cast<std::uint8_t>(TIFFGetG(pixel));
      *out++ = static_cast<std::uint8_t>(TIFFGetB(pixel));
      if (alpha) *out++ = static_cast<std::uint8_t>(TIFFGetA(pixel));
    }
  }
  return image;
}

}  // namespace

Result<DecoderOutput> decode_tiff(const Input& input) {
  Messages messages;
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return decoding_error(ImageFormat::Tiff, "out of memory");
  // Caps any single libtiff allocation at kMemoryLimit and sends errors and warnings to the
  // handlers above, with messages as the error handler's data.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMemoryLimit));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), on_error, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), on_warning, nullptr);
  // "r" opens read-only and "m" turns off memory mapping. The Input is the client handle that the
  // procedures cast back, and it is only read through it.
  std::unique_ptr<TIFF, TiffCloser> tiff(
      TIFFClientOpenExt(kFileName, "rm", const_cast<Input*>(&input), read_proc, write_proc,
                        seek_proc, close_proc, size_proc, map_proc, unmap_proc, options.get()));
  if (!tiff) {
    return decoding_error(ImageFormat::Tiff, messages.first_error.empty() ? "cannot read header"
                                                                          : messages.first_error);
  }

  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0) {
    return decoding_error(ImageFormat::Tiff, "the image has no pixels");
  }

  DecoderOutput output;
  std::uint16_t orientation = 0;
  // Orientation values outside 1..8 are ignored, leaving the output's default.
  if (TIFFGetField(tiff.get(), TIFFTAG_ORIENTATION, &orientation) && orientation >= 1 &&
      orientation <= 8) {
    output.orientation = orientation;
  }
  std::uint32_t icc_length = 0;
  void* icc = nullptr;
  if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &icc_length, &icc) && icc != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(icc);
    // The profile is copied out because libtiff's buffer belongs to the handle closed on return.
    output.icc.emplace(bytes, bytes + icc_length);
  }

  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
  // Built from the compression tag before any pixel data is read, and used for either path's
  // allocation.
  const StoredSize stored{declared_data_bytes(tiff.get(), height), max_expansion(compression),
                          input.length};
  if (const auto layout = stored_layout(tiff.get())) {
    auto image = allocate_image(ImageFormat::Tiff, width, height, layout->form, stored);
    if (!image) return std::move(image).error();
    output.image = std::move(image).value();
    auto read = read_stored(tiff.get(), *layout, output.image, messages);
    if (!read) return std::move(read).error();
  } else {
    auto image = read_rgba(tiff.get(), width, height, stored, messages);
    if (!image) return std::move(image).error();
    output.image = std::move(image).value();
  }
  return output;
}

}  // namespace morfanto::native::imaging::decode
