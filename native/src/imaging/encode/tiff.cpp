/*
 * Writes 8- or 16-bit RGB or RGBA as an uncompressed little-endian TIFF through libtiff's
 * client-open interface. libtiff's I/O is routed to an OutputFile through callbacks that share one
 * TiffTarget. The callbacks record the first I/O failure, and the error handler keeps the first
 * message. failure_of reports the I/O failure first, then the message, then a generic error. Each
 * row is copied into a buffer before TIFFWriteScanline sees it.
 */
#include "imaging/encode/tiff.hpp"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "imaging/convert.hpp"
#include "imaging/encode/dimensions.hpp"

namespace morfanto::native::imaging::encoding {
namespace {

// What libtiff's callbacks reach: the file and the first failure they met.
struct TiffTarget {
  // Set before the open; the target outlives the TIFF handle because TIFFClose runs before
  // write_tiff returns.
  OutputFile* file = nullptr;
  std::optional<Error> write_failure;
  std::string message;
};

TiffTarget& target_of(thandle_t handle) { return *static_cast<TiffTarget*>(handle); }

// The file is opened with "w" only, so a read is always refused with -1.
tmsize_t read_nothing(thandle_t, void*, tmsize_t) { return -1; }

// A negative size is refused; on success the full size is reported as written.
tmsize_t write_bytes(thandle_t handle, void* data, tmsize_t size) {
  TiffTarget& target = target_of(handle);
  if (size < 0) return -1;
  Status written =
      target.file->write(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size));
  if (written) return size;
  if (!target.write_failure) target.write_failure = std::move(written).error();
  return -1;
}

// `whence` is passed through unchanged; on failure the error is recorded and -1 returned.
toff_t seek_to(thandle_t handle, toff_t offset, int whence) {
  TiffTarget& target = target_of(handle);
  auto position = target.file->seek(static_cast<off_t>(offset), whence);
  if (position) return static_cast<toff_t>(position.value());
  if (!target.write_failure) target.write_failure = std::move(position).error();
  return static_cast<toff_t>(-1);
}

int close_nothing(thandle_t) { return 0; }

// A failing size query returns 0 and records the error.
toff_t size_of(thandle_t handle) {
  TiffTarget& target = target_of(handle);
  auto size = target.file->size();
  if (size) return static_cast<toff_t>(size.value());
  if (!target.write_failure) target.write_failure = std::move(size).error();
  return 0;
}

// Returning 0 declines memory mapping.
int map_nothing(thandle_t, void**, toff_t*) { return 0; }
void unmap_nothing(thandle_t, void*, toff_t) {}

// libtiff's messages are printf formats; vsnprintf is the only way to expand them.
int keep_error(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
  TiffTarget& target = *static_cast<TiffTarget*>(user);
  // Only the first message is kept; vsnprintf truncates it to 511 characters, and a non-empty
  // module name is prefixed.
  if (target.message.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    target.message = module && *module ? std::string(module) + ": " + text : text;
  }
  return 1;
}

// Warnings are discarded.
int drop_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

Error failure_of(TiffTarget& target) {
  if (target.write_failure) return std::move(*target.write_failure);
  if (!target.message.empty()) return Error(target.message);
  return Error("libtiff could not write the image");
}

}  // namespace

Status write_tiff(const Image& image, OutputFile& file) {
  std::uint16_t samples;
  switch (image.form) {
    case PixelForm::Rgb8:
    case PixelForm::Rgb16:
      samples = 3;
      break;
    case PixelForm::Rgba8:
    case PixelForm::Rgba16:
      samples = 4;
      break;
    default:
      return Error("the TIFF encoder takes RGB or RGBA pixels");
  }
  if (auto checked = check_pixels(image); !checked) return checked;
  // Width and height must each fit in 32 bits, as the TIFF tags hold them.
  if (auto fits = check_dimensions(image, "TIFF", 0xFFFFFFFFu); !fits) return fits;

  TiffTarget target;
  target.file = &file;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return Error("not enough memory for libtiff");
  TIFFOpenOptionsSetErrorHandlerExtR(options, keep_error, &target);
  TIFFOpenOptionsSetWarningHandlerExtR(options, drop_warning, &target);
  // "l": little-endian byte order.
  TIFF* tiff = TIFFClientOpenExt("output", "wl", &target, read_nothing, write_bytes, seek_to,
                                 close_nothing, size_of, map_nothing, unmap_nothing, options);
  // libtiff takes what it needs from the options at open, so they are freed right away.
  TIFFOpenOptionsFree(options);
  if (!tiff) return failure_of(target);

  // Example: Rgba16 has 2 bytes per channel, giving 16 bits per sample.
  const std::uint16_t bits = static_cast<std::uint16_t>(bytes_per_channel(image.form) * 8);
  // The && chain stops at the first tag libtiff rejects.
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width) &&
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height) &&
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits) &&
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples) &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  // The fourth sample is declared unassociated alpha, that is not premultiplied.
  if (ok && samples == 4) {
    const std::uint16_t alpha_kind[] = {EXTRASAMPLE_UNASSALPHA};
    ok = TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, alpha_kind);
  }
  // libtiff may swap bytes in place, so each row goes through a copy.
  const std::size_t row_size = static_cast<std::size_t>(image.width) * image.bytes_per_pixel();
  // When a tag failed, the buffer stays empty and the row loop does not run.
  std::vector<std::uint8_t> row(ok ? row_size : 0);
  for (std::uint32_t y = 0; ok && y < image.height; ++y) {
    // Example: a 1000-pixel-wide Rgba16 row is 1000 × 8 = 8000 bytes, so row y starts at y × 8000.
    std::memcpy(row.data(), image.pixels.data() + y * row_size, row_size);
    ok = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
  }
  // TIFFClose is called whatever happened, so the handle never leaks.
  if (ok) ok = TIFFFlush(tiff) == 1;
  TIFFClose(tiff);
  // write_failure is checked even when ok is true, because TIFFClose may write again and the
  // callback records a failure there.
  if (!ok || target.write_failure) return failure_of(target);
  return Unit{};
}

}  // namespace morfanto::native::imaging::encoding
