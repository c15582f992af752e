// Tables and texts for the look-up table tests, made at test time.
#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <string>

#include "lut/lut.hpp"

namespace morfanto::native::lut::test {

// The ".cube" text of a table of `size` entries per axis whose entry (r, g, b) is
// colour(r / (size − 1), g / …, b / …).
inline std::string cube_text(std::uint64_t size,
                             const std::function<std::array<float, 3>(float, float, float)>& colour,
                             const std::string& head = "") {
  std::string text = head + "LUT_3D_SIZE " + std::to_string(size) + "\n";
  const float last = static_cast<float>(size - 1);
  for (std::uint64_t b = 0; b < size; ++b)
    for (std::uint64_t g = 0; g < size; ++g)
      for (std::uint64_t r = 0; r < size; ++r) {
        const auto c = colour(static_cast<float>(r) / last, static_cast<float>(g) / last,
                              static_cast<float>(b) / last);
        for (int ch = 0; ch < 3; ++ch) {
          char number[32];
          text.append(number, std::to_chars(number, number + sizeof number, c[ch]).ptr);
          text += ch < 2 ? ' ' : '\n';
        }
      }
  return text;
}

// A table built in memory the same way.
inline Lut table(std::uint64_t size,
                 const std::function<std::array<float, 3>(float, float, float)>& colour) {
  Lut lut;
  lut.size = size;
  const float last = static_cast<float>(size - 1);
  for (std::uint64_t b = 0; b < size; ++b)
    for (std::uint64_t g = 0; g < size; ++g)
      for (std::uint64_t r = 0; r < size; ++r) {
        const auto c = colour(static_cast<float>(r) / last, static_cast<float>(g) / last,
                              static_cast<float>(b) / last);
        lut.data.insert(lut.data.end(), c.begin(), c.end());
      }
  return lut;
}

inline std::array<float, 3> identity(float r, float g, float b) { return {r, g, b}; }

}  // namespace morfanto::native::lut::test
