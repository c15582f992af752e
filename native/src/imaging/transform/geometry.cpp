#include "imaging/transform/geometry.hpp"

#include <cstring>

namespace morfanto::native::imaging::transform {

void crop_in_place(Image& image, const Rect& rect) {
  const std::size_t pixel = image.bytes_per_pixel();
  const std::size_t old_stride = std::size_t{image.width} * pixel;
  const std::size_t new_stride = std::size_t{rect.width} * pixel;
  std::uint8_t* data = image.pixels.data();
  // Each row moves to an address no later than its own, so moving them in order never
  // overwrites a row still to be read.
  for (std::size_t row = 0; row < rect.height; ++row) {
    std::memmove(data + row * new_stride,
                 data + (rect.y + row) * old_stride + std::size_t{rect.x} * pixel, new_stride);
  }
  image.width = rect.width;
  image.height = rect.height;
  image.pixels.resize(new_stride * rect.height);
}

}  // namespace morfanto::native::imaging::transform
