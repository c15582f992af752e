// Cropping in any pixel form. Quarter turns and mirrors are the Exif orientations of
// decode/orientation.hpp.
#pragma once

#include "imaging/image.hpp"
#include "imaging/transform/sizes.hpp"

namespace morfanto::native::imaging::transform {

// Keeps the rectangle, which must lie inside the image (crop_rect makes such rectangles), moving
// its rows to the front of the same buffer.
void crop_in_place(Image& image, const Rect& rect);

}  // namespace morfanto::native::imaging::transform
