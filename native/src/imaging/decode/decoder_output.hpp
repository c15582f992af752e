// What each format's decoder hands back: the pixels as stored, the profile and the orientation.
#pragma once

#include <optional>

#include "imaging/image.hpp"

namespace morfanto::native::imaging::decode {

struct DecoderOutput {
  Image image;
  IccProfile icc;
  // Exif orientation 1 to 8 as the file records it; none when absent or unreadable.
  std::optional<int> orientation;
};

}  // namespace morfanto::native::imaging::decode
