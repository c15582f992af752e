// Numbers of a ".cube" data line. The token grammar is checked here, then the token is converted
// by strtof under the "C" locale: it rounds correctly, overflows to infinity and underflows to
// zero, where std::from_chars reports both as out of range without a value. Checking first keeps
// strtof's extras (hexadecimal, "nan(...)", leading blanks) out.
#include <locale.h>
#include <stdlib.h>

#include <string>

#include "common/ascii.hpp"
#include "common/text.hpp"
#include "lut/lut.hpp"

namespace morfanto::native::lut {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_word(std::string_view token) {
  return equals_ignoring_ascii_case(token, "inf") ||
         equals_ignoring_ascii_case(token, "infinity") || equals_ignoring_ascii_case(token, "nan");
}

// Optional sign, digits with an optional fraction (at least one digit in all), optional exponent.
bool is_decimal(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < token.size() && is_digit(token[i])) ++i, ++digits;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && is_digit(token[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < token.size() && is_digit(token[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == token.size();
}

locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

}  // namespace

std::vector<float> cube_numbers(std::string_view line, std::size_t at_most) {
  std::vector<float> numbers;
  // Token by token, stopping at `at_most`: a line can be as long as the file.
  while (numbers.size() < at_most) {
    const std::string_view token = take_white_space_piece(line);
    if (token.empty()) break;
    if (!is_decimal(token) && !is_word(token)) continue;
    // strtof needs a terminated text; number tokens are short, so a stack copy usually does.
    char small[64];
    std::string large;
    const char* terminated = small;
    if (token.size() < sizeof small) {
      token.copy(small, token.size());
      small[token.size()] = '\0';
    } else {
      large.assign(token);
      terminated = large.c_str();
    }
    numbers.push_back(strtof_l(terminated, nullptr, c_locale()));
  }
  return numbers;
}

}  // namespace morfanto::native::lut
