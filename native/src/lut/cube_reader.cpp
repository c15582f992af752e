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

// The most entries per axis: the format's own limit, and what a HALD image of level 16 holds.
constexpr std::uint64_t kLargestSize = 256;

// The largest ".cube" file read, so that a wrong path cannot exhaust memory. The biggest tables
// have kLargestSize entries per axis: 16,777,216 data lines. Three numbers in the longest form
// writers use (up to 14 characters, such as -0.12345678901 or -1.234567e-005), two blanks and CR
// LF make 46 bytes; 48 a line leaves room for the title and comments, since real lines are
// shorter. 768 MiB in all.
constexpr std::uint64_t kLargestCubeFile = kLargestSize * kLargestSize * kLargestSize * 48;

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

// Data lines hold at least "0 0 0" and an end of line: what `remaining` text can add at most.
std::uint64_t most_values_in(std::size_t remaining) { return (remaining / 6 + 1) * 3; }

enum class LineKind { Skipped, Size, OneDimensional, Data };

LineKind kind_of(std::string_view trimmed) {
  if (trimmed.empty() || trimmed.front() == '#' || trimmed.starts_with("TITLE") ||
      trimmed.starts_with("DOMAIN"))
    return LineKind::Skipped;
  if (trimmed.starts_with(kSizeKeyword)) return LineKind::Size;
  if (trimmed.starts_with("LUT_1D_SIZE")) return LineKind::OneDimensional;
  return LineKind::Data;
}

// Calls `take(kind, line)` for every line of the text, trimmed; stops early when `take` returns
// false.
template <typename Take>
void for_each_line(std::string_view text, Take take) {
  while (!text.empty()) {
    const std::string_view line = trim_white_space(take_line(text));
    if (!take(kind_of(line), line)) return;
  }
}

// Whether a line can be a size line once trimmed. Both keywords start with "L", and trimming
// removes only white space, which is an ASCII control or blank or starts with a byte above
// 0x7F: every other line is passed over at the cost of finding its end.
bool may_be_keyword(std::string_view line) {
  if (line.empty()) return false;
  const auto first = static_cast<unsigned char>(line.front());
  return first == 'L' || first <= ' ' || first >= 0x80;
}

// The size the text declares (its last size line counts), or the first keyword line's refusal.
// Data lines never fail, so this is the outcome a reading of the text in one pass would reach.
Result<std::uint64_t> declared_size(std::string_view text) {
  std::uint64_t size = 0;
  while (!text.empty()) {
    const std::string_view raw = take_line(text);
    if (!may_be_keyword(raw)) continue;
    const std::string_view line = trim_white_space(raw);
    const LineKind kind = kind_of(line);
    if (kind == LineKind::OneDimensional) return Error("Le LUT 1D non sono supportate");
    if (kind != LineKind::Size) continue;
    auto value = size_value(trim_white_space(line.substr(kSizeKeyword.size())));
    if (!value) return std::move(value).error().context("LUT_3D_SIZE non valido");
    size = value.value();
  }
  return size;
}

}  // namespace

// Two passes: the size first, so that entries are stored only up to the table's size and a line
// beyond it ends the reading at once, whatever the file holds after it.
Result<Lut> Lut::parse(std::string_view text) {
  auto declared = declared_size(text);
  if (!declared) return std::move(declared).error();
  Lut lut;
  lut.size = declared.value();
  // A size below 2 has no cell to interpolate in.
  if (lut.size < 2 || lut.size > kLargestSize) return Error("File .cube non valido");
  const std::uint64_t count = lut.size * lut.size * lut.size * 3;
  // One allocation for the whole table, never more than the text can fill.
  lut.data.reserve(static_cast<std::size_t>(std::min(count, most_values_in(text.size()))));

  bool too_many = false;
  for_each_line(text, [&](LineKind kind, std::string_view line) {
    if (kind != LineKind::Data) return true;
    const std::vector<float> numbers = cube_numbers(line, 3);
    if (numbers.size() < 3) return true;
    if (lut.data.size() == count) {
      too_many = true;
      return false;
    }
    lut.data.insert(lut.data.end(), numbers.begin(), numbers.end());
    return true;
  });
  if (too_many || lut.data.size() != count) return Error("File .cube non valido");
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
