// NeuQuant: a self-organising Kohonen network that learns a colour table from the pixels
// (A. Dekker, 1994), here over RGB with a sampling factor of 1, so every pixel is visited once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morfanto::native::imaging::encoding {

using Rgb = std::array<std::uint8_t, 3>;

class NeuQuant {
 public:
  // Learns `colours` (2..256) table entries from `rgb`, three bytes per pixel (not empty).
  NeuQuant(const std::vector<std::uint8_t>& rgb, int colours);

  const std::vector<Rgb>& table() const { return table_; }
  // Index of the entry nearest to the colour (sum of absolute differences; lower index on a tie).
  std::uint8_t index_of(const Rgb& colour) const;

 private:
  std::vector<Rgb> table_;
  // Entry indices sorted by green, and where each green value starts in that order.
  std::vector<std::uint8_t> by_green_;
  std::array<int, 257> green_start_{};
};

}  // namespace morfanto::native::imaging::encoding
