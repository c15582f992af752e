/*
 * Shrinks an image to a width by resizing only when sizes returns a target; otherwise the image
 * comes back unchanged.
 */
#include "imaging/preview/fit.hpp"

#include "imaging/transform/sizes.hpp"

namespace morfanto::native::imaging::preview {

Result<Image> fit_to_width(Image image, std::uint32_t width, transform::ResizeFilter filter) {
  const auto target = transform::fit_to_width({image.width, image.height}, width);
  if (!target) return image;
  return transform::resize(image, *target, filter);
}

}  // namespace morfanto::native::imaging::preview
