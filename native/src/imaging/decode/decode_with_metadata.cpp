// Decoding a file by its format: the signature wins over the extension.
#include <cerrno>
#include <cstdio>
#include <utility>

#include "common/os_error.hpp"
#include "imaging/decode.hpp"
#include "imaging/decode/bmp_decoder.hpp"
#include "imaging/decode/errors.hpp"
#include "imaging/decode/format.hpp"
#include "imaging/decode/gif_decoder.hpp"
#include "imaging/decode/ico_decoder.hpp"
#include "imaging/decode/input_file.hpp"
#include "imaging/decode/jpeg_decoder.hpp"
#include "imaging/decode/orientation.hpp"
#include "imaging/decode/png_decoder.hpp"
#include "imaging/decode/tiff_decoder.hpp"
#include "imaging/decode/webp_decoder.hpp"

namespace morfanto::native::imaging {

namespace {

// The caller has already checked has_decoder, which accepts exactly the seven formats with a case
// here, so the default case is reached only if the two lists drift apart.
Result<decode::DecoderOutput> run_decoder(decode::ImageFormat format, const decode::Input& input) {
  using decode::ImageFormat;
  switch (format) {
    case ImageFormat::Png:
      return decode::decode_png(input);
    case ImageFormat::Jpeg:
      return decode::decode_jpeg(input);
    case ImageFormat::Gif:
      return decode::decode_gif(input);
    case ImageFormat::WebP:
      return decode::decode_webp(input);
    case ImageFormat::Tiff:
      return decode::decode_tiff(input);
    case ImageFormat::Bmp:
    // The BMP and ICO decoders take a byte span rather than a stream, so the whole file is read
    // into memory first.
    case ImageFormat::Ico: {
      auto bytes = decode::read_to_end(input);
      if (!bytes) return std::move(bytes).error();
      return format == ImageFormat::Bmp ? decode::decode_bmp(*bytes) : decode::decode_ico(*bytes);
    }
    default:
      return decode::unsupported_format_error(format);
  }
}

}  // namespace

Result<DecodedImage> decode_with_metadata(const std::string& path) {
  auto file = decode::open_input(path);
  if (!file) return decode::unreadable_file_error(path, std::move(file).error());

  // The extension gives a first guess, and a matching signature in the first kSignatureLength
  // bytes replaces it, so a PNG named .jpg decodes as PNG.
  auto format = decode::format_from_extension(path);
  auto head = decode::read_up_to(file->get(), decode::kSignatureLength);
  if (!head) return decode::unreadable_file_error(path, std::move(head).error());
  if (auto by_content = decode::format_from_signature(*head)) format = by_content;
  // Reading the head moved the stream forward, and the decoders read from byte 0, so the stream is
  // rewound before any of them runs.
  if (std::fseek(file->get(), 0, SEEK_SET) != 0)
    return decode::unreadable_file_error(path, os_error(errno));

  if (!format) return decode::undetermined_format_error();
  if (!decode::has_decoder(*format)) return decode::unsupported_format_error(*format);

  const decode::Input input{file->get(), decode::input_length(file->get())};
  auto decoded = run_decoder(*format, input);
  if (!decoded) return std::move(decoded).error();
  DecodedImage result;
  result.icc = std::move(decoded->icc);
  // The decoder only reports the Exif orientation, so it is applied here and the returned pixels
  // are already turned as the file asks; the profile is passed through unchanged.
  result.image = decoded->orientation
                     ? decode::apply_orientation(std::move(decoded->image), *decoded->orientation)
                     : std::move(decoded->image);
  return result;
}

}  // namespace morfanto::native::imaging
