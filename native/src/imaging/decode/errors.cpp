#include "imaging/decode/errors.hpp"

#include <cstring>
#include <string>

namespace morfanto::native::imaging::decode {

Error os_error(int error_number) {
  char buffer[256];
  // GNU strerror_r returns the message, which may or may not live in `buffer`.
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  return Error(std::string(text) + " (os error " + std::to_string(error_number) + ")");
}

Error undetermined_format_error() { return Error("The image format could not be determined"); }

Error unsupported_format_error(ImageFormat format) {
  return Error("The image format " + std::string(format_name(format)) + " is not supported");
}

Error decoding_error(ImageFormat format, std::string_view detail) {
  return Error("Format error decoding " + std::string(format_name(format)) + ": " +
               std::string(detail));
}

}  // namespace morfanto::native::imaging::decode
