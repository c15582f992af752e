// Reading ".cube" text: line by line, keywords recognised as case-sensitive prefixes of the
// trimmed line, data lines before or after the size line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/text.hpp"
#include "lut/lut.hpp"

namespace morfanto::native::lut {
namespace {

constexpr std::string_view kSizeKeyword = "LUT_3D_SIZE";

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

Result<std::string> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error(system_error_text(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return Error(system_error_text(error));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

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
      continue;
    }
    if (line.starts_with("LUT_1D_SIZE")) return Error("Le LUT 1D non sono supportate");
    const std::vector<float> numbers = cube_numbers(line);
    if (numbers.size() >= 3) lut.data.insert(lut.data.end(), numbers.begin(), numbers.begin() + 3);
  }
  // A size below 2 has no cell to interpolate in.
  std::uint64_t count = 0;
  if (lut.size < 2 || !expected_values(lut.size, count) || count != lut.data.size()) {
    return Error("File .cube non valido");
  }
  return lut;
}

Result<Lut> Lut::load(const std::string& path) {
  auto bytes = read_whole_file(path);
  if (bytes && !is_valid_utf8(bytes.value())) bytes = Error("stream did not contain valid UTF-8");
  if (!bytes) return std::move(bytes).error().context("Impossibile leggere " + utf8_lossy(path));
  return parse(bytes.value());
}

}  // namespace morfanto::native::lut
