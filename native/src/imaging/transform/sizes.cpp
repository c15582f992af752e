/*
 * Turns crop and resize parameters into concrete rectangles and sizes before any pixels are
 * touched, and checks that an enlargement fits the decoder's memory limit. Every float-to-count
 * step goes through pixel_count. at_least_one keeps every produced side at 1 or more, so no result
 * is ever empty.
 */
#include "imaging/transform/sizes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "imaging/convert.hpp"
#include "imaging/decode/limits.hpp"

namespace morfanto::native::imaging::transform {
namespace {

// Upper bound of pixel_count, the largest uint32 value, so the cast after rounding cannot
// overflow.
constexpr std::uint32_t kMaxCount = 4294967295u;

std::uint32_t at_least_one(std::uint32_t value) { return std::max<std::uint32_t>(1, value); }

std::string decimal(std::uint64_t value) {
  char digits[24];
  // to_chars writes no terminator, so the string ends at the returned ptr; 24 bytes hold the 20
  // digits of any uint64.
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

std::uint32_t pixel_count(double value) {
  return static_cast<std::uint32_t>(round_to_range(value, 0, kMaxCount));
}

std::optional<Rect> crop_rect(const Crop& crop, Size image) {
  if (!(crop.w > 0) || !(crop.h > 0) || image.width == 0 || image.height == 0) return std::nullopt;
  Rect rect;
  // Clamping x to width - 1 always leaves at least one column; e.g. crop.x 250 on a 100-wide image
  // gives x 99, and then width becomes min(crop width, 1) = 1.
  rect.x = std::min(pixel_count(crop.x), image.width - 1);
  rect.y = std::min(pixel_count(crop.y), image.height - 1);
  // at_least_one covers a positive crop.w that rounds to 0, e.g. 0.3 gives 1 instead of an empty
  // rectangle.
  rect.width = at_least_one(std::min(pixel_count(crop.w), image.width - rect.x));
  rect.height = at_least_one(std::min(pixel_count(crop.h), image.height - rect.y));
  return rect;
}

std::optional<Size> resize_target(const std::optional<std::string>& mode,
                                  std::optional<std::uint32_t> width,
                                  std::optional<std::uint32_t> height, Size image) {
  if (!mode || image.width == 0 || image.height == 0) return std::nullopt;
  const double w = image.width;
  const double h = image.height;
  if (*mode == "short") {
    // When both are given, width wins.
    const std::optional<std::uint32_t> side = width ? width : height;
    const std::uint32_t shorter = std::min(image.width, image.height);
    // "short" only ever shrinks: a side at or above the shorter side means no change.
    if (!side || *side == 0 || *side >= shorter) return std::nullopt;
    // e.g. 4000×3000 with side 1500: k = 0.5, giving 2000×1500.
    const double k = static_cast<double>(*side) / shorter;
    return Size{at_least_one(pixel_count(k * w)), at_least_one(pixel_count(k * h))};
  }
  if (*mode == "exact") {
    if (width && height) return Size{at_least_one(*width), at_least_one(*height)};
    // e.g. 4000×3000 with width 1000: height 3000 × 1000 / 4000 = 750.
    if (width) return Size{at_least_one(*width), at_least_one(pixel_count(h * *width / w))};
    if (height) return Size{at_least_one(pixel_count(w * *height / h)), at_least_one(*height)};
  }
  // Reached for an unknown mode, and for "exact" with neither side given.
  return std::nullopt;
}

std::optional<Size> fit_to_width(Size image, std::uint32_t width) {
  if (image.width <= width) return std::nullopt;
  const double k = static_cast<double>(width) / image.width;
  return Size{at_least_one(pixel_count(k * image.width)),
              at_least_one(pixel_count(k * image.height))};
}

Status check_enlargement(Size source, Size target, PixelForm form) {
  const std::uint64_t source_pixels = std::uint64_t{source.width} * source.height;
  const std::uint64_t target_pixels = std::uint64_t{target.width} * target.height;
  // Shrinking, or keeping the same pixel count, is never refused here, however large the image.
  if (target_pixels <= source_pixels) return Unit{};
  const std::uint64_t per_pixel =
      std::max<std::uint64_t>(4, channels(form) * bytes_per_channel(form));
  std::uint64_t bytes = 0;
  // An overflowing product counts as too large, just like exceeding the limit.
  if (!__builtin_mul_overflow(target_pixels, per_pixel, &bytes) && bytes <= decode::kMemoryLimit) {
    return Unit{};
  }
  return Error("Dimensioni di uscita troppo grandi: " + decimal(target.width) + "×" +
               decimal(target.height) + " pixel");
}

}  // namespace morfanto::native::imaging::transform
