/*
 * Saves an image in the format named by its path's extension. writable_for looks the extension up
 * in a fixed table that gives the encoder and the pixel forms it accepts.
 * save_by_extension_through refuses an unknown extension, an unsupported form or bad pixels before
 * it opens any file. It then opens the output through the caller's callback, hands it to
 * write_format to encode, and closes it. An allocation failure while opening, encoding or closing
 * becomes an error status rather than an exception. save_by_extension does the same, opening the
 * path itself.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include "common/os_error.hpp"
#include "common/path.hpp"
#include "common/text.hpp"
#include "imaging/convert.hpp"
#include "imaging/encode.hpp"
#include "imaging/encode/bmp.hpp"
#include "imaging/encode/formats.hpp"
#include "imaging/encode/forms.hpp"
#include "imaging/encode/gif.hpp"
#include "imaging/encode/jpeg.hpp"
#include "imaging/encode/png.hpp"
#include "imaging/encode/save_through.hpp"
#include "imaging/encode/tiff.hpp"

namespace morfanto::native::imaging {
namespace {

// The formats written by extension, a subset of those save writes.
using encoding::OutputFormat;

// One row of the extension table; `extension` is compared exactly with what extension_of returns
// for the path.
struct Writable {
  std::string_view extension;
  OutputFormat format;
  std::string_view name;
  unsigned forms;  // one bit per PixelForm it can hold
};

// Mask for one form, taken from its position in PixelForm; for example Rgb8 is the third
// enumerator, so bit gives 1u << 2 = 4.
constexpr unsigned bit(PixelForm form) { return 1u << static_cast<unsigned>(form); }
constexpr unsigned kRgb8 = bit(PixelForm::Rgb8);
// Grey and float forms are left out, so a PNG or TIFF of those is refused before any file is
// opened.
constexpr unsigned kRgbAny =
    bit(PixelForm::Rgb8) | bit(PixelForm::Rgba8) | bit(PixelForm::Rgb16) | bit(PixelForm::Rgba16);

// JPEG written by extension uses libjpeg's customary default quality.
constexpr int kDefaultJpegQuality = 75;

// Linear search that returns the first matching row or null when no row matches. "tif" and "tiff"
// both reach TIFF, and "jpg" and "jpeg" both reach JPEG.
const Writable* writable_for(const std::string& path) {
  // Static storage keeps the returned pointers valid after the function returns.
  static constexpr std::array<Writable, 7> kTable = {{
      {"bmp", OutputFormat::bmp, "BMP", kRgb8},
      {"png", OutputFormat::png, "PNG", kRgbAny},
      {"tif", OutputFormat::tiff, "TIFF", kRgbAny},
      {"tiff", OutputFormat::tiff, "TIFF", kRgbAny},
      {"jpg", OutputFormat::jpeg, "JPEG", kRgb8},
      {"jpeg", OutputFormat::jpeg, "JPEG", kRgb8},
      {"gif", OutputFormat::gif, "GIF", kRgb8 | bit(PixelForm::Rgba8)},
  }};
  const std::string extension = extension_of(path);
  for (const Writable& entry : kTable) {
    if (entry.extension == extension) return &entry;
  }
  return nullptr;
}

// Names a form for the refusal message; "unknown" is reached only for a value outside the
// enumerators.
const char* form_name(PixelForm form) {
  switch (form) {
    case PixelForm::Grey8:
      return "8-bit grey";
    case PixelForm::GreyAlpha8:
      return "8-bit grey with alpha";
    case PixelForm::Rgb8:
      return "8-bit RGB";
    case PixelForm::Rgba8:
      return "8-bit RGBA";
    case PixelForm::Grey16:
      return "16-bit grey";
    case PixelForm::GreyAlpha16:
      return "16-bit grey with alpha";
    case PixelForm::Rgb16:
      return "16-bit RGB";
    case PixelForm::Rgba16:
      return "16-bit RGBA";
    case PixelForm::RgbF32:
      return "32-bit float RGB";
    case PixelForm::RgbaF32:
      return "32-bit float RGBA";
  }
  return "unknown";
}

// WebP and AVIF have no table row, so they fall through to the error below.
Status write_format(const Image& image, OutputFormat format, OutputFile& file) {
  switch (format) {
    case OutputFormat::bmp:
      return encoding::write_bmp(image, file);
    case OutputFormat::png:
      return encoding::write_png(image, nullptr, file);
    case OutputFormat::tiff:
      return encoding::write_tiff(image, file);
    case OutputFormat::jpeg:
      return encoding::write_jpeg(image, kDefaultJpegQuality, nullptr, file);
    case OutputFormat::gif: {
      // `storage` lives until write_gif returns, so any converted copy that in_form places in it
      // outlasts its use.
      std::optional<Image> storage;
      auto rgba = encoding::in_form(image, PixelForm::Rgba8, storage);
      if (!rgba) return std::move(rgba).error();
      return encoding::write_gif(*rgba.value(), file);
    }
    case OutputFormat::webp:
    case OutputFormat::avif:
      break;  // not written by extension
  }
  return Error("unknown image format");
}

}  // namespace

Status save_by_extension(const Image& image, const std::string& path) {
  return save_by_extension_through(image, path, [&] { return OutputFile::open(path); });
}

Status save_by_extension_through(const Image& image, const std::string& path,
                                 const OpenOutput& open) {
  // Example: a Grey8 image saved as "x.png" finds the PNG row, but bit(Grey8) is 1, and 1 &
  // kRgbAny is 0, so the form check refuses it.
  const Writable* writable = writable_for(path);
  if (!writable) {
    // Only the file name is quoted, converted lossily to UTF-8.
    return Error("The file extension of \"" +
                 utf8_lossy(std::filesystem::path(path).filename().string()) +
                 "\" names no image format that can be written");
  }
  if ((writable->forms & bit(image.form)) == 0) {
    return Error("The " + std::string(writable->name) + " encoder cannot write " +
                 form_name(image.form) + " pixels");
  }
  if (auto checked = check_pixels(image); !checked) return checked;
  // The try block catches only std::bad_alloc; every other failure arrives as a Status.
  try {
    auto file = open();
    // path_error puts the path in front of the system's error from opening.
    if (!file) return path_error(path, std::move(file).error());
    if (auto written = write_format(image, writable->format, file.value()); !written) {
      return written;
    }
    // The close status is the result, so a failure reported while closing still fails the save.
    return file->close();
  } catch (const std::bad_alloc&) {
    return Error("not enough memory to encode the image");
  }
}

}  // namespace morfanto::native::imaging
