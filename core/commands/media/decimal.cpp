#include "decimal.hpp"

#include <charconv>
#include <cstdint>
#include <limits>

namespace morfanto::commands::media {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// For a text that from_chars found out of range: whether its magnitude is above 1 (an overflow)
// rather than below (an underflow). The text is a valid unsigned decimal number.
bool overflows(std::string_view digits) {
  std::int64_t magnitude = 0;  // the power of ten of the first significant digit, plus one
  std::size_t i = 0;
  bool seen_significant = false;
  for (; i < digits.size() && is_digit(digits[i]); ++i) {
    if (digits[i] != '0') seen_significant = true;
    if (seen_significant) ++magnitude;
  }
  if (i < digits.size() && digits[i] == '.') {
    for (++i; i < digits.size() && is_digit(digits[i]); ++i) {
      if (seen_significant) continue;
      if (digits[i] != '0')
        seen_significant = true;
      else
        --magnitude;
    }
  }
  if (i < digits.size() && (digits[i] == 'e' || digits[i] == 'E')) {
    ++i;
    const bool negative = i < digits.size() && digits[i] == '-';
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) ++i;
    std::int64_t exponent = 0;
    for (; i < digits.size() && is_digit(digits[i]); ++i)
      exponent = exponent < 1'000'000'000 ? exponent * 10 + (digits[i] - '0') : exponent;
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude > 0;
}

}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
  bool negative = false;
  std::string_view rest = text;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  // from_chars takes a "-" itself but no "+"; the sign is applied here instead.
  if (rest.empty() || rest[0] == '+' || rest[0] == '-') return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
  if (end != rest.data() + rest.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range)
    value = overflows(rest) ? std::numeric_limits<double>::infinity() : 0.0;
  else if (error != std::errc())
    return std::nullopt;
  return negative ? -value : value;
}

}  // namespace morfanto::commands::media
