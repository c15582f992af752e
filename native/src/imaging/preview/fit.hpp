// Shrinking a picture to a width for the previews, in its own pixel form.
#pragma once

#include <cstdint>

#include "common/result.hpp"
#include "imaging/image.hpp"
#include "imaging/transform/resample.hpp"

namespace morfanto::native::imaging::preview {

// The image no wider than `width`, proportions kept, never enlarged (a width of 0 gives 1 × 1).
Result<Image> fit_to_width(Image image, std::uint32_t width, transform::ResizeFilter filter);

}  // namespace morfanto::native::imaging::preview
