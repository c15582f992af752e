/*
 * Rejects zero or oversized sides before any byte is written and builds the error text that names
 * the sizes.
 */
#include "imaging/encode/dimensions.hpp"

#include <charconv>

namespace morfanto::native::imaging::encoding {

std::string decimal(std::uint64_t value) {
  char digits[24];
  // 24 chars hold the 20 digits of the largest uint64; to_chars' ptr marks where the digits end,
  // since nothing is null-terminated.
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

Status check_dimensions(const Image& image, const std::string& format, std::uint64_t largest) {
  if (image.width >= 1 && image.height >= 1 && image.width <= largest && image.height <= largest) {
    return Unit{};
  }
  // A 70000 x 10 image checked against 65535 reports "(70000 x 10)" and the format's limit.
  return Error("The image dimensions (" + decimal(image.width) + " x " + decimal(image.height) +
               ") are outside the range the " + format + " encoder supports (1 to " +
               decimal(largest) + " pixels a side)");
}

}  // namespace morfanto::native::imaging::encoding
