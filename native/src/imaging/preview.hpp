// Pictures for the interface to show: thumbnails and before/after previews of a look-up table,
// made in memory as JPEG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace morfanto::native::imaging {

// The image at `path`, upright, no wider than `width` (never enlarged), as a JPEG of quality 82
// flattened on white.
Result<std::vector<std::uint8_t>> thumbnail(const std::string& path, std::uint32_t width);

struct LutPreview {
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;
};

// The image at `image_path` fitted to `width` as before, and the same picture through the ".cube"
// table at `cube_path`; both JPEGs of quality 85 and of the same size.
Result<LutPreview> lut_preview(const std::string& image_path, const std::string& cube_path,
                               std::uint32_t width);

}  // namespace morfanto::native::imaging
