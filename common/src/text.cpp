#include "common/text.hpp"

#include <string.h>

#include <cstring>

namespace morfanto {
namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0 if it is not one.
// Follows the Unicode "maximal subpart" rule: the caller replaces one invalid unit at a time
// except for a truncated-but-valid prefix, which is replaced as a whole.
std::size_t valid_sequence_length(std::string_view s, std::size_t& bad_length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(0);
  bad_length = 1;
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
    const unsigned char l = i == 1 ? lo : 0x80, h = i == 1 ? hi : 0xBF;
    if (b < l || b > h) return 0;
    bad_length = i + 1;
  }
  return need;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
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

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
  return utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad = 1;
    const std::size_t n = valid_sequence_length(bytes.substr(i), bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

namespace {

// Decodes one code point at `i` (input known to be valid UTF-8 there) and its length.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& length) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char b0 = b(0);
  if (b0 < 0x80) return length = 1, b0;
  if (b0 < 0xE0 && i + 1 < s.size()) return length = 2, ((b0 & 0x1F) << 6) | (b(1) & 0x3F);
  if (b0 < 0xF0 && i + 2 < s.size())
    return length = 3, ((b0 & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  if (i + 3 < s.size())
    return length = 4,
           ((b0 & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  return length = 1, 0xFFFD;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t n = 1;
    if (!is_white_space(decode_at(text, begin, n))) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t n = 1;
    if (!is_white_space(decode_at(text, start, n))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string_view take_white_space_piece(std::string_view& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = 1;
    if (!is_white_space(decode_at(text, i, n))) break;
    i += n;
  }
  const std::size_t start = i;
  while (i < text.size()) {
    std::size_t n = 1;
    if (is_white_space(decode_at(text, i, n))) break;
    i += n;
  }
  const std::string_view piece = text.substr(start, i - start);
  text.remove_prefix(i);
  return piece;
}

std::string_view take_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string system_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r returns the message, which may or may not live in `buffer`.
  const char* message = strerror_r(error_number, buffer, sizeof buffer);
  // The locale may not be UTF-8; the text goes to the interface as UTF-8.
  return utf8_lossy(std::string_view(message)) + " (os error " + std::to_string(error_number) + ")";
}

std::string signal_description(int signal) {
  // sigabbrev_np and sigdescr_np give glibc's own texts, never translated.
  const char* name = ::sigabbrev_np(signal);
  if (name == nullptr) return std::to_string(signal);
  std::string text = std::string("SIG") + name;
  if (const char* description = ::sigdescr_np(signal))
    text += std::string(" (") + description + ")";
  return text;
}

}  // namespace morfanto
