#include "imaging/encode/os_text.hpp"

#include <string.h>

#include <charconv>

namespace morfanto::native::imaging::encoding {
namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0. `bad` receives how many bytes
// one replacement character stands for (a truncated but well-begun sequence counts as one).
std::size_t valid_sequence_length(std::string_view s, std::size_t& bad) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(0);
  bad = 1;
  if (b0 < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= s.size()) return 0;
    const unsigned char b = byte(i);
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return 0;
    bad = i + 1;
  }
  return need;
}

}  // namespace

std::string os_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r returns the message, which may or may not live in `buffer`.
  const char* message = strerror_r(error_number, buffer, sizeof buffer);
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, error_number).ptr;
  return std::string(message) + " (os error " + std::string(digits, end) + ")";
}

Error os_error(int error_number) { return Error(os_error_text(error_number)); }

std::string lossy_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad = 1;
    const std::size_t n = valid_sequence_length(bytes.substr(i), bad);
    if (n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      i += bad;
    }
  }
  return out;
}

}  // namespace morfanto::native::imaging::encoding
