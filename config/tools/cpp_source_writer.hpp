// Helpers for the build-time tools that turn files into C++ sources.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace morfanto::tools {

// Bytes as the body of a C++ array initialiser, 24 numbers a line.
inline std::string byte_initialiser(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 6 + bytes.size() / 4 + 8);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += (i % 24 == 0) ? "\n    " : " ";
    out += "0x";
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0f];
    out += ',';
  }
  out += '\n';
  return out;
}

// A text as a C++ string literal, every byte outside printable ASCII as an octal escape, and "?"
// too (no trigraph warnings).
inline std::string string_literal(std::string_view text) {
  static constexpr char digits[] = "01234567";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += static_cast<char>(c);
    } else {
      out += '\\';
      out += digits[(c >> 6) & 7];
      out += digits[(c >> 3) & 7];
      out += digits[c & 7];
    }
  }
  out += '"';
  return out;
}

// Bytes as string literals of about 100 characters a line, to initialise an array of
// `std::uint8_t` (whose last element is then the literal's NUL): compiles several times faster
// than a list of numbers.
inline std::string bytes_literal(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t bytes_per_line = 40;
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += bytes_per_line) {
    const auto line = bytes.subspan(at, std::min(bytes_per_line, bytes.size() - at));
    out += "\n    ";
    out += string_literal({reinterpret_cast<const char*>(line.data()), line.size()});
  }
  return out.empty() ? "\"\"" : out;
}

// Writes the file through a temporary beside it, so an interrupted build never leaves half a
// source.
inline void write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, path);
}

}  // namespace morfanto::tools
