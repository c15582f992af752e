// Opening an image, with an outside converter for what this library cannot decode: ImageMagick's
// convert, or heif-convert for HEIF files.
#include <sys/stat.h>
#include <unistd.h>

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

// heif-convert writes the images of a file that holds several to "<stem>-1.png", "<stem>-2.png"…
// instead of the name it was given. These are removed when the call ends; the first one stands in
// for the output that was not written.
class NumberedOutputs {
 public:
  explicit NumberedOutputs(const std::string& png_path)
      : stem_(png_path.substr(0, png_path.size() - 4)) {}
  ~NumberedOutputs() {
    for (int n = 1; unlink(path(n).c_str()) == 0; ++n) {
    }
  }
  NumberedOutputs(const NumberedOutputs&) = delete;
  NumberedOutputs& operator=(const NumberedOutputs&) = delete;

  std::string path(int n) const { return stem_ + "-" + std::to_string(n) + ".png"; }

 private:
  std::string stem_;
};

bool is_empty_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && info.st_size == 0;
}

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

Result<DecodedImage> open_image(const std::string& path) {
  auto first = decode_with_metadata(path);
  if (first) return first;
  Error unsupported("Formato immagine non supportato: " + first.error().message());

  // The temporary file is removed when this call ends, whatever happened.
  auto temporary = decode::TemporaryPng::create();
  if (!temporary) return unsupported;
  const std::string& output = temporary->path();

  if (!is_heif(path)) {
    // "[0]": the first frame or page only.
    if (!decode::run_converter({"convert", absolute_path(path) + "[0]", "png:" + output})) {
      return unsupported;
    }
    return decode_with_metadata(output);
  }

  const NumberedOutputs numbered(output);
  if (!decode::run_converter({"heif-convert", absolute_path(path), output})) return unsupported;
  if (is_empty_file(output) && exists(numbered.path(1))) {
    return decode_with_metadata(numbered.path(1));
  }
  return decode_with_metadata(output);
}

}  // namespace morfanto::native::imaging
