// PNG written directly on zlib: each row's filter is chosen by a fixed rule that libpng's own
// heuristic does not follow (it keeps the earlier filter on a tie).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/result.hpp"
#include "imaging/encode/sink.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::encoding {

// PNG filter types.
enum class PngFilter : std::uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

// Filters one row of `size` bytes against the row above (`previous`, zeros for the first row)
// with Up, Sub, Average and Paeth in this order, each scored by the sum of its bytes' magnitudes
// read as signed 8-bit values. The lowest score wins, a tie goes to the later filter, and a score
// of 0 is taken at once. `candidates` is scratch space; returns the filter and its bytes.
struct FilteredRow {
  PngFilter filter;
  const std::uint8_t* bytes;
};
FilteredRow filter_row(const std::uint8_t* previous, const std::uint8_t* row, std::size_t size,
                       std::size_t bytes_per_pixel, std::vector<std::uint8_t>& candidates);

// Writes RGB or RGBA pixels of 8 or 16 bits as a PNG: no interlacing, zlib level 9, and an iCCP
// chunk named "_" when `profile` is given and not empty.
Status write_png(const Image& image, const std::vector<std::uint8_t>* profile, Sink& sink);

}  // namespace morfanto::native::imaging::encoding
