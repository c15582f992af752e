// Opening an image, with an outside converter for what this library cannot decode: ImageMagick's
// convert, or heif-convert for HEIF files.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "common/text.hpp"
#include "imaging/decode.hpp"
#include "imaging/decode/conversion_folder.hpp"
#include "imaging/decode/converter.hpp"
#include "imaging/decode/errors.hpp"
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

bool is_empty_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && info.st_size == 0;
}

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The converted picture's failure named by the file the caller asked for, not the temporary one.
Result<DecodedImage> named(const std::string& path, Result<DecodedImage> converted) {
  if (converted) return converted;
  return Error(converted.error().full_text()).context(utf8_lossy(path));
}

}  // namespace

bool is_unreadable_file(const Error& open_image_error) {
  return decode::is_unreadable_file(open_image_error);
}

Result<DecodedImage> open_image(const std::string& path) {
  auto first = decode_with_metadata(path);
  if (first) return first;
  // A file that cannot be opened or read is named with the system's reason: no converter could
  // read it either.
  if (decode::is_unreadable_file(first.error())) return std::move(first).error();
  // A damaged file of a known format is told apart from a format that cannot be read at all.
  Error refused =
      Error(first.error().message())
          .context((decode::is_damaged_data(first.error()) ? "Immagine danneggiata: "
                                                           : "Formato immagine non supportato: ") +
                   utf8_lossy(path));

  // The folder and everything the converter puts in it are removed when this call ends, whatever
  // happened.
  auto folder = decode::ConversionFolder::create();
  if (!folder) return refused;
  auto temporary = decode::TemporaryPng::create(folder->path());
  if (!temporary) return refused;
  const std::string& output = temporary->path();

  if (!is_heif(path)) {
    // ImageMagick reads "%d", "%%" and "[…]" in names as its own syntax, so it gets plain names
    // relative to the folder it runs in. "[0]": the first frame or page only.
    auto input = folder->link_input(path);
    if (!input) return refused;
    const std::string output_name = std::filesystem::path(output).filename().string();
    if (!decode::run_converter({"convert", *input + "[0]", "png:" + output_name}, folder->path())) {
      return refused;
    }
    return named(path, decode_with_metadata(output));
  }

  std::error_code error;
  const auto input = std::filesystem::absolute(path, error);
  if (error) return refused;
  if (!decode::run_converter({"heif-convert", input.string(), output}, folder->path())) {
    return refused;
  }
  // heif-convert writes the images of a file that holds several to "<stem>-1.png",
  // "<stem>-2.png"… instead of the name it was given; the first one stands in for it.
  const std::string first_numbered = output.substr(0, output.size() - 4) + "-1.png";
  if (is_empty_file(output) && exists(first_numbered))
    return named(path, decode_with_metadata(first_numbered));
  return named(path, decode_with_metadata(output));
}

}  // namespace morfanto::native::imaging
