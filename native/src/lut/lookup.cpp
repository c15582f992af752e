/*
 * Checks a table's shape and reads one interpolated colour from it, through the same cell code as
 * apply_rgba8.
 */
#include "lut/cell.hpp"
#include "lut/lut.hpp"

namespace morfanto::native::lut {

bool Lut::usable() const {
  if (size < 2) return false;
  std::uint64_t count = 0;
  // size can be any value, so an overflow in size³ × 3 means data cannot match and is treated as
  // not usable.
  if (__builtin_mul_overflow(size, size, &count) || __builtin_mul_overflow(count, size, &count) ||
      __builtin_mul_overflow(count, std::uint64_t{3}, &count)) {
    return false;
  }
  return count == data.size();
}

std::array<float, 3> Lut::lookup(float r, float g, float b) const {
  const cell::Axis red = cell::locate(r, size);
  const cell::Axis green = cell::locate(g, size);
  const cell::Axis blue = cell::locate(b, size);
  const std::uint64_t green_step = size * 3;
  const std::uint64_t blue_step = size * size * 3;
  // e.g. size 2, cell (1, 0, 1): ((1×2+0)×2+1)×3 = 15.
  const float* base = data.data() + ((blue.index * size + green.index) * size + red.index) * 3;
  return cell::interpolate(base, green_step, blue_step, red.fraction, green.fraction,
                           blue.fraction);
}

}  // namespace morfanto::native::lut
