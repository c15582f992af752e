// The image handed to the recogniser: 8-bit grey or RGB, at most kLongestSide pixels on its
// longer side.
#pragma once

#include "imaging/image.hpp"
#include "pix.hpp"

namespace morfanto::ocr {

inline constexpr int kLongestSide = 8000;

// The decoded pixels as 8-bit grey (grey forms) or RGB (colour forms), transparent pixels laid over
// white, deeper samples rounded to 8 bits. Null when the image is empty.
PixPtr eight_bit_pix(const native::imaging::Image& image);

// The image scaled down, keeping its aspect, so that its longer side is at most `longest` pixels;
// the image itself when it is already small enough.
PixPtr limit_longer_side(PixPtr pix, int longest = kLongestSide);

}  // namespace morfanto::ocr
