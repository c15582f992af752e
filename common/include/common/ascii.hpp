// ASCII case folding: for names from file systems and command lines (extensions, language tags,
// header names), where only A to Z fold and every other byte stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace morfanto {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string ascii_lowercase(std::string_view text);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace morfanto
