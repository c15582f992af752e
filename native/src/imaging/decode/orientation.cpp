#include "imaging/decode/orientation.hpp"

#include <cstring>
#include <utility>

#include "imaging/decode/limits.hpp"

namespace morfanto::native::imaging::decode {

namespace {

// Where source pixel (x, y) of a width × height image lands, for each orientation.
struct Placement {
  std::size_t x, y;
};

Placement place(int orientation, std::size_t x, std::size_t y, std::size_t width,
                std::size_t height) {
  switch (orientation) {
    case 2:
      return {width - 1 - x, y};
    case 3:
      return {width - 1 - x, height - 1 - y};
    case 4:
      return {x, height - 1 - y};
    case 5:
      return {y, x};  // transpose
    case 6:
      return {height - 1 - y, x};  // quarter turn clockwise
    case 7:
      return {height - 1 - y, width - 1 - x};  // transverse
    case 8:
      return {y, width - 1 - x};  // quarter turn anticlockwise
    default:
      return {x, y};
  }
}

// The pixel size is a template argument so that each copy is a fixed-size move.
template <std::size_t kPixelBytes>
void reorder(const Image& source, Image& target, int orientation) {
  const std::size_t width = source.width;
  const std::size_t height = source.height;
  const std::size_t target_width = target.width;
  const std::uint8_t* in = source.pixels.data();
  std::uint8_t* out = target.pixels.data();
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const Placement p = place(orientation, x, y, width, height);
      std::memcpy(out + (p.y * target_width + p.x) * kPixelBytes,
                  in + (y * width + x) * kPixelBytes, kPixelBytes);
    }
  }
}

void reorder_any(const Image& source, Image& target, int orientation) {
  switch (source.bytes_per_pixel()) {
    case 1:
      return reorder<1>(source, target, orientation);
    case 2:
      return reorder<2>(source, target, orientation);
    case 3:
      return reorder<3>(source, target, orientation);
    case 4:
      return reorder<4>(source, target, orientation);
    case 6:
      return reorder<6>(source, target, orientation);
    case 8:
      return reorder<8>(source, target, orientation);
    case 12:
      return reorder<12>(source, target, orientation);
    case 16:
      return reorder<16>(source, target, orientation);
  }
}

}  // namespace

Image apply_orientation(Image image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  Image turned;
  turned.form = image.form;
  const bool swaps_sides = orientation >= 5;
  turned.width = swaps_sides ? image.height : image.width;
  turned.height = swaps_sides ? image.width : image.height;
  turned.pixels = pixel_buffer(image.pixels.size());
  reorder_any(image, turned, orientation);
  return turned;
}

}  // namespace morfanto::native::imaging::decode
