// Reading ".cube" text: line by line, keywords recognised as case-sensitive prefixes of the
// trimmed line, data lines before or after the size line.
#include <algorithm>
#include <string>

#include "common/text.hpp"
#include "common/whole_file.hpp"
#include "lut/lut.hpp"

namespace morfanto::native::lut {
namespace {

constexpr std::string_view kSizeKeyword = "LUT_3D_SIZE";

// The largest ".cube" file read, so that a wrong path cannot exhaust memory. The biggest tables in
// use have 256 entries per axis (the most the format's makers allow, and what a HALD image of
// level 16 holds): 16,777,216 data lines. Three numbers in the longest form writers use (up to 14
// characters, such as -0.12345678901 or -1.234567e-005), two blanks and CR LF make 46 bytes; 48 a
// line leaves room for the title and comments, since real lines are shorter. 768 MiB in all.
constexpr std::uint64_t kLargestCubeFile = std::uint64_t{256} * 256 * 256 * 48;

// The value of a size line: an optional "+", then one or more digits, fitting in 64 bits.
Result<std::uint64_t> size_value(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return Error("valore mancante");
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return Error("carattere non numerico");
    if (__builtin_mul_overflow(value, std::uint64_t{10}, &value) ||
        __builtin_add_overflow(value, static_cast<std::uint64_t>(c - '0'), &value)) {
      return Error("numero troppo grande");
    }
  }
  return value;
}

// size³ × 3, or nothing when it does not fit in 64 bits.
bool expected_values(std::uint64_t size, std::uint64_t& count) {
  return !__builtin_mul_overflow(size, size, &count) &&
         !__builtin_mul_overflow(count, size, &count) &&
         !__builtin_mul_overflow(count, std::uint64_t{3}, &count);
}

// Data lines hold at least "0 0 0" and an end of line: what `remaining` text can add at most.
std::uint64_t most_values_in(std::size_t remaining) { return (remaining / 6 + 1) * 3; }

}  // namespace

Result<Lut> Lut::parse(std::string_view text) {
  Lut lut;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_white_space(line);

    if (line.empty() || line.front() == '#' || line.starts_with("TITLE") ||
        line.starts_with("DOMAIN")) {
      continue;
    }
    if (line.starts_with(kSizeKeyword)) {
      auto size = size_value(trim_white_space(line.substr(kSizeKeyword.size())));
      if (!size) return std::move(size).error().context("LUT_3D_SIZE non valido");
      lut.size = size.value();
      // One allocation for the whole table when the size comes first, never more than the rest
      // of the text can fill.
      std::uint64_t count = 0;
      if (expected_values(lut.size, count)) {
        lut.data.reserve(static_cast<std::size_t>(
            std::min(count, lut.data.size() + most_values_in(text.size()))));
      }
      continue;
    }
    if (line.starts_with("LUT_1D_SIZE")) return Error("Le LUT 1D non sono supportate");
    const std::vector<float> numbers = cube_numbers(line, 3);
    if (numbers.size() == 3) lut.data.insert(lut.data.end(), numbers.begin(), numbers.end());
  }
  // A size below 2 has no cell to interpolate in.
  std::uint64_t count = 0;
  if (lut.size < 2 || !expected_values(lut.size, count) || count != lut.data.size()) {
    return Error("File .cube non valido");
  }
  return lut;
}

Result<Lut> Lut::load(const std::string& path) {
  std::string text;
  Status read = read_whole_file(path, text, kLargestCubeFile);
  if (read && !is_valid_utf8(text)) read = Error("stream did not contain valid UTF-8");
  if (!read) return std::move(read).error().context("Impossibile leggere " + utf8_lossy(path));
  return parse(text);
}

}  // namespace morfanto::native::lut
