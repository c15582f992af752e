/*
 * Builds the string forms of the ASCII folds: a lowercased copy, and an equality that fails on a
 * length difference before folding each byte pair.
 */
#include "common/ascii.hpp"

#include <algorithm>

namespace morfanto {

std::string ascii_lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ascii_lower(c);
  return lower;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

}  // namespace morfanto
