/*
 * Checks that a header value is plain ASCII and turns the percent-encoded x-path value back into
 * text. hex_byte reads the two characters after each "%", and decode_x_path keeps any "%" they do
 * not complete.
 */
#include "x_path.hpp"

#include "common/text.hpp"

namespace morfanto::commands::files {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two characters read as an unsigned hex number of one byte; a leading "+" sign is allowed.
std::optional<char> hex_byte(char first, char second) {
  const int low = hex_digit(second);
  if (low < 0) return std::nullopt;
  // With a leading "+" only the second digit counts, so "+f" gives 15.
  if (first == '+') return static_cast<char>(low);
  const int high = hex_digit(first);
  if (high < 0) return std::nullopt;
  return static_cast<char>(high * 16 + low);
}

}  // namespace

bool is_plain_header_value(std::string_view value) {
  for (const char c : value)
    if (c != '\t' && (c < 32 || c > 126)) return false;
  return true;
}

std::string decode_x_path(std::string_view value) {
  std::string bytes;
  bytes.reserve(value.size());
  std::size_t i = 0;
  while (i < value.size()) {
    // A "%" needs two more characters after it. For "a%4Fb", i is 1, hex_byte('4', 'F') gives 79,
    // the byte 'O' is added and i jumps to 4. A trailing "%4" is copied as it stands.
    if (value[i] == '%' && i + 2 < value.size()) {
      if (const std::optional<char> byte = hex_byte(value[i + 1], value[i + 2])) {
        bytes += *byte;
        i += 3;
        continue;
      }
    }
    bytes += value[i];
    ++i;
  }
  return utf8_lossy(bytes);
}

}  // namespace morfanto::commands::files
