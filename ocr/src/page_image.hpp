// The image handed to the recogniser: 8-bit grey or RGB, at most kLongestSide pixels on its
// longer side.
#pragma once

#include "imaging/image.hpp"
#include "pix.hpp"

namespace morfanto::ocr {

inline constexpr int kLongestSide = 8000;

// The decoded pixels as 8-bit grey (grey forms) or RGB (colour forms), transparent pixels laid over
// white, deeper samples rounded to 8 bits; when the longer side exceeds `longest`, scaled down by
// area averaging, keeping the aspect, so that it is `longest`. The image is read once, straight
// into the page's final size, and its buffer is released before this returns: at no time is there
// more than the image and the page. Null when the image is empty.
PixPtr page_pix(native::imaging::Image image, int longest = kLongestSide);

}  // namespace morfanto::ocr
