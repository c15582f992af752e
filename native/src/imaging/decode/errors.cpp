#include "imaging/decode/errors.hpp"

#include <string>

namespace morfanto::native::imaging::decode {

Error undetermined_format_error() { return Error("The image format could not be determined"); }

Error unsupported_format_error(ImageFormat format) {
  return Error("The image format " + std::string(format_name(format)) + " is not supported");
}

Error decoding_error(ImageFormat format, std::string_view detail) {
  return Error("Format error decoding " + std::string(format_name(format)) + ": " +
               std::string(detail));
}

}  // namespace morfanto::native::imaging::decode
