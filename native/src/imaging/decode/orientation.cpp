/*
 * Turns an image upright by its Exif orientation. Orientations 2 to 4 keep the sides, so
 * turn_in_place works within the same buffer: it mirrors rows for 2, flips row order for 4, and
 * does both for 3. Orientations 5 to 8 need a second buffer of the same size, with width and
 * height swapped; reorder copies each pixel into it at the spot that place computes.
 * with_pixel_size picks the template instance for the image's pixel size, so every pixel move is a
 * fixed-size copy.
 */
#include "imaging/decode/orientation.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "imaging/decode/limits.hpp"

namespace morfanto::native::imaging::decode {

namespace {

// Where source pixel (x, y) of a width × height image lands, for each orientation.
struct Placement {
  std::size_t x, y;
};

// Coordinates are in the target image, whose width is the source height for 5 to 8. For 6 on a 4 ×
// 3 source, pixel (0, 0) lands at (2, 0) of the 3 × 4 target, and (3, 2) lands at (0, 3).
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
      // The target index uses target_width, which differs from width whenever the sides swap.
      std::memcpy(out + (p.y * target_width + p.x) * kPixelBytes,
                  in + (y * width + x) * kPixelBytes, kPixelBytes);
    }
  }
}

// Mirroring (2, 4) and the half turn (3) keep the sides, so they swap pixels within the buffer
// instead of needing a second one.
template <std::size_t kPixelBytes>
void turn_in_place(Image& image, int orientation) {
  const std::size_t width = image.width;
  const std::size_t height = image.height;
  const std::size_t stride = width * kPixelBytes;
  std::uint8_t* data = image.pixels.data();
  if (orientation == 2 || orientation == 3) {
    for (std::size_t y = 0; y < height; ++y) {
      std::uint8_t* row = data + y * stride;
      // width / 2 stops at the middle, so an odd width leaves its centre pixel in place; swapping
      // past the middle would undo the mirror.
      for (std::size_t x = 0; x < width / 2; ++x) {
        std::uint8_t pixel[kPixelBytes];
        std::uint8_t* left = row + x * kPixelBytes;
        std::uint8_t* right = row + (width - 1 - x) * kPixelBytes;
        std::memcpy(pixel, left, kPixelBytes);
        std::memcpy(left, right, kPixelBytes);
        std::memcpy(right, pixel, kPixelBytes);
      }
    }
  }
  if (orientation == 3 || orientation == 4) {
    // Rows swap whole, top with bottom, and an odd height keeps its middle row.
    for (std::size_t y = 0; y < height / 2; ++y) {
      std::swap_ranges(data + y * stride, data + (y + 1) * stride,
                       data + (height - 1 - y) * stride);
    }
  }
}

// Calls `operation` with the pixel size as a compile-time constant, so that each move of a pixel
// is a fixed-size copy.
template <typename Operation>
void with_pixel_size(std::size_t bytes, Operation operation) {
  switch (bytes) {
    case 1:
      return operation(std::integral_constant<std::size_t, 1>{});
    case 2:
      return operation(std::integral_constant<std::size_t, 2>{});
    case 3:
      return operation(std::integral_constant<std::size_t, 3>{});
    case 4:
      return operation(std::integral_constant<std::size_t, 4>{});
    case 6:
      return operation(std::integral_constant<std::size_t, 6>{});
    case 8:
      return operation(std::integral_constant<std::size_t, 8>{});
    case 12:
      return operation(std::integral_constant<std::size_t, 12>{});
    case 16:
      return operation(std::integral_constant<std::size_t, 16>{});
  }
}

}  // namespace

Image apply_orientation(Image image, int orientation) {
  // Orientation 1 and any value outside 1 to 8 return the image untouched.
  if (orientation < 2 || orientation > 8) return image;
  if (orientation <= 4) {
    with_pixel_size(image.bytes_per_pixel(),
                    [&](auto size) { turn_in_place<size()>(image, orientation); });
    return image;
  }
  Image turned;
  turned.form = image.form;
  const bool swaps_sides = orientation >= 5;
  turned.width = swaps_sides ? image.height : image.width;
  turned.height = swaps_sides ? image.width : image.height;
  // The byte count is the same, since only width and height trade places; pixel_buffer zeroes the
  // buffer before reorder fills it.
  turned.pixels = pixel_buffer(image.pixels.size());
  with_pixel_size(image.bytes_per_pixel(),
                  [&](auto size) { reorder<size()>(image, turned, orientation); });
  return turned;
}

}  // namespace morfanto::native::imaging::decode
