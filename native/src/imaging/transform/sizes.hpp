// The sizes the geometry steps produce, computed before any pixel moves: the crop rectangle, the
// resize target of the job's two modes and the width fit of the previews. Float-to-count steps
// round halves away from zero and hold the result to 0..4294967295 (NaN and negatives give 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "imaging/image.hpp"
#include "imaging/job.hpp"

namespace morfanto::native::imaging::transform {

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Rect&) const = default;
};

// R(v): the nearest pixel count to v.
std::uint32_t pixel_count(double value);

// The part of a width × height image that the crop keeps, always inside the image and at least
// 1 × 1; none when w or h is not above 0 (NaN included) or the image is empty.
std::optional<Rect> crop_rect(const Crop& crop, Size image);

// The new size for `mode` ("short" shrinks the short side to width, else height; "exact" sets
// both, or one keeping the proportions); none when nothing is to change.
std::optional<Size> resize_target(const std::optional<std::string>& mode,
                                  std::optional<std::uint32_t> width,
                                  std::optional<std::uint32_t> height, Size image);

// The size of an image no wider than `width`, proportions kept; none when it already fits.
std::optional<Size> fit_to_width(Size image, std::uint32_t width);

// Refuses a target that would make an image larger than the source and beyond the decoder's
// memory limit, in the form's samples or as 8-bit RGBA, whichever is wider.
Status check_enlargement(Size source, Size target, PixelForm form);

}  // namespace morfanto::native::imaging::transform
