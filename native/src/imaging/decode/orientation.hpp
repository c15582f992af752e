// Turns an image upright by its Exif orientation.
#pragma once

#include "imaging/image.hpp"

namespace morfanto::native::imaging::decode {

// Applies Exif orientation 1 to 8: 1 nothing; 2 mirror left to right; 3 turn 180°; 4 mirror top
// to bottom; 5 turn 90° clockwise, then mirror left to right; 6 turn 90° clockwise; 7 turn 270°
// clockwise, then mirror left to right; 8 turn 270° clockwise. Other values change nothing.
Image apply_orientation(Image image, int orientation);

}  // namespace morfanto::native::imaging::decode
