// Opening an image, with an outside converter for what this library cannot decode: ImageMagick's
// convert, or heif-convert for HEIF files.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "imaging/decode.hpp"
#include "imaging/decode/converter.hpp"
#include "imaging/decode/format.hpp"
#include "imaging/decode/input_file.hpp"
#include "imaging/decode/temporary_png.hpp"

namespace morfanto::native::imaging {

namespace {

bool is_heif(const std::string& path) {
  if (decode::format_from_extension(path) == decode::ImageFormat::Heif) return true;
  auto file = decode::open_input(path);
  if (!file) return false;
  auto head = decode::read_up_to(file->get(), decode::kSignatureLength);
  return head && decode::format_from_signature(*head) == decode::ImageFormat::Heif;
}

// An absolute path, so that the converter never reads the input as an option or as a
// "format:" prefix.
std::string absolute_path(const std::string& path) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

std::vector<std::string> converter_command(const std::string& input, const std::string& output) {
  if (is_heif(input)) return {"heif-convert", absolute_path(input), output};
  // "[0]": the first frame or page only.
  return {"convert", absolute_path(input) + "[0]", "png:" + output};
}

}  // namespace

Result<DecodedImage> open_image(const std::string& path) {
  auto first = decode_with_metadata(path);
  if (first) return first;
  Error unsupported("Formato immagine non supportato: " + first.error().message());

  // The temporary file is removed when this call ends, whatever happened.
  auto temporary = decode::TemporaryPng::create();
  if (!temporary) return unsupported;
  if (!decode::run_converter(converter_command(path, temporary->path()))) return unsupported;
  return decode_with_metadata(temporary->path());
}

}  // namespace morfanto::native::imaging
