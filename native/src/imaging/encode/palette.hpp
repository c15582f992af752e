// The colour table of a one-frame GIF and the index of every pixel in it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/result.hpp"
#include "imaging/encode/neuquant.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::encoding {

struct IndexedImage {
  // A power of two entries, 2 to 256.
  std::vector<Rgb> table;
  // One entry index per pixel, rows from the top.
  std::vector<std::uint8_t> indices;
  // The entry that stands for every fully transparent pixel, and for nothing else.
  std::optional<std::uint8_t> transparent;
  // Whether the table lists the image's own colours (else NeuQuant learnt it).
  bool exact = false;
};

// Indexes RGBA8 pixels. Alphas other than 0 count as 255; every pixel with alpha 0 becomes one
// transparent colour. With at most 256 colours the table lists them in ascending order of R, G, B,
// then A (the transparent entry first), padded with black; with more, NeuQuant learns the table
// from the opaque pixels (one entry kept back for transparency when there is any).
Result<IndexedImage> index_colours(const Image& rgba8);

}  // namespace morfanto::native::imaging::encoding
