// Reads the orientation from an Exif block.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace morfanto::native::imaging::decode {

// The Orientation tag (1 to 8) of the first image directory of an Exif block, which starts with
// the TIFF header, optionally preceded by "Exif\0\0". None for a block that is garbled, has no
// such tag or holds a value outside 1 to 8.
std::optional<int> exif_orientation(std::span<const std::uint8_t> exif);

}  // namespace morfanto::native::imaging::decode
