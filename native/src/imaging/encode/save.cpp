/*
 * Picks an encoder from the format name and drives it onto an output obtained through an
 * OpenOutput callback. save creates the parent folders and opens the path directly, while
 * save_through accepts any opener. Both clamp the quality first and turn running out of memory
 * into an error. JPEG, WebP, TIFF and BMP convert their pixels before the output is opened, so a
 * failure there opens no output. PNG, AVIF and GIF convert inside the encoder callback.
 */
#include <new>
#include <optional>

#include "common/file_replacement.hpp"
#include "common/os_error.hpp"
#include "common/text.hpp"
#include "imaging/convert.hpp"
#include "imaging/encode.hpp"
#include "imaging/encode/avif.hpp"
#include "imaging/encode/formats.hpp"
#include "imaging/encode/forms.hpp"
#include "imaging/encode/gif.hpp"
#include "imaging/encode/jpeg.hpp"
#include "imaging/encode/png.hpp"
#include "imaging/encode/quality.hpp"
#include "imaging/encode/save_through.hpp"
#include "imaging/encode/tiff.hpp"
#include "imaging/encode/webp.hpp"

namespace morfanto::native::imaging {
namespace {

using encoding::OutputFormat;

Error unwritable(Error cause, const std::string& output) {
  // Adds context naming the output path, with any invalid UTF-8 in it replaced.
  return std::move(cause).context("Impossibile scrivere " + utf8_lossy(output));
}

// Runs an encoder on a freshly opened output, then flushes and closes it.
template <typename Encode>
Status into_output(const std::string& output, const OpenOutput& open, Encode encode) {
  auto file = open();
  if (!file) return unwritable(std::move(file).error(), output);
  // On an encoder failure the file is left to its destructor, which writes what is buffered and
  // closes without reporting.
  if (auto encoded = encode(file.value()); !encoded) return encoded;
  // close flushes and reports a failure of either the flush or the close itself.
  return file->close();
}

Status write_whole(const std::string& output, const OpenOutput& open, const std::uint8_t* data,
                   std::size_t size) {
  auto file = open();
  // Unlike into_output, an open failure here gets only the path prefix.
  if (!file) return path_error(output, std::move(file).error());
  if (auto written = file->write(data, size); !written) return written;
  return file->close();
}

Status save_as(const Image& image, const std::string& output, OutputFormat format, int quality,
               const IccProfile& profile, const OpenOutput& open) {
  // A null pointer tells the encoders to embed no profile.
  const std::vector<std::uint8_t>* icc = profile ? &*profile : nullptr;
  // Conversions may place a converted copy here, and it outlives every encoder call in this
  // function.
  std::optional<Image> storage;
  switch (format) {
    case OutputFormat::jpeg: {
      auto flat = flatten_on_white(image);
      if (!flat) return std::move(flat).error();
      return into_output(output, open, [&](OutputFile& file) {
        return encoding::write_jpeg(flat.value(), quality, icc, file);
      });
    }
    case OutputFormat::png:
      return into_output(output, open, [&](OutputFile& file) -> Status {
        auto pixels = encoding::opaque_as_rgb(image, storage);
        if (!pixels) return std::move(pixels).error();
        return encoding::write_png(*pixels.value(), icc, file);
      });
    case OutputFormat::webp: {
      auto rgba = encoding::in_form(image, PixelForm::Rgba8, storage);
      if (!rgba) return std::move(rgba).error();
      // WebP is encoded whole into memory, then written in one call.
      auto encoded = encoding::encode_webp(*rgba.value(), quality);
      if (!encoded) return std::move(encoded).error();
      return write_whole(output, open, encoded->bytes.get(), encoded->size);
    }
    case OutputFormat::avif:
      return into_output(output, open, [&](OutputFile& file) -> Status {
        auto pixels = encoding::opaque_as_rgb(image, storage);
        if (!pixels) return std::move(pixels).error();
        return encoding::write_avif(*pixels.value(), quality, file);
      });
    case OutputFormat::tiff: {
      auto pixels = encoding::opaque_as_rgb(image, storage);
      if (!pixels) return std::move(pixels).error();
      return into_output(output, open, [&](OutputFile& file) {
        return encoding::write_tiff(*pixels.value(), file);
      });
    }
    case OutputFormat::gif:
      return into_output(output, open, [&](OutputFile& file) -> Status {
        auto rgba = encoding::in_form(image, PixelForm::Rgba8, storage);
        if (!rgba) return std::move(rgba).error();
        return encoding::write_gif(*rgba.value(), file);
      });
    case OutputFormat::bmp: {
      auto rgb = encoding::in_form(image, PixelForm::Rgb8, storage);
      if (!rgb) return std::move(rgb).error();
      // BMP goes to the extension-based saver with the same opener, after conversion to RGB8.
      return save_by_extension_through(*rgb.value(), output, open);
    }
  }
  return Error("unknown output format");
}

}  // namespace

Result<OutputFile> create_output(const std::string& path) {
  auto file = OutputFile::open(path);
  if (!file) return unwritable(std::move(file).error(), path);
  return file;
}

Status save_through(const Image& image, const std::string& output, const std::string& format,
                    std::uint8_t quality, IccProfile profile, const OpenOutput& open) {
  // Quality is clamped to 1..100, so 0 becomes 1, before the format is looked up.
  const int held = encoding::hold_quality(quality);
  const auto chosen = encoding::output_format(format);
  if (!chosen) return Error("Formato di uscita non supportato: " + utf8_lossy(format));
  try {
    return save_as(image, output, *chosen, held, profile, open);
  } catch (const std::bad_alloc&) {
    return Error("not enough memory to encode the image");
  }
}

Status save(const Image& image, const std::string& output, const std::string& format,
            std::uint8_t quality, IccProfile profile) {
  // Missing parent folders are made first; the opener then creates or truncates the file in place.
  if (auto made = make_parent_folders(output); !made) return path_error(output, made.error());
  return save_through(image, output, format, quality, std::move(profile),
                      [&] { return OutputFile::open(output); });
}

}  // namespace morfanto::native::imaging
