// Resizing to an exact size in the image's own pixel form: 8-bit, 16-bit and float samples,
// one to four channels, each channel resampled on its own (alpha included).
#pragma once

#include "common/result.hpp"
#include "imaging/image.hpp"
#include "imaging/transform/sizes.hpp"

namespace morfanto::native::imaging::transform {

enum class ResizeFilter {
  Triangle,  // bilinear when enlarging, a tent over the source pixels when shrinking
  Lanczos3,  // windowed sinc with three lobes
};

// The image resampled to `target` (both sides at least 1). When shrinking, the filter is
// stretched over the source pixels that one output pixel covers; at the edges the taps that fall
// outside are left out and the rest renormalised. Runs over the process-wide pool in row bands.
Result<Image> resize(const Image& image, Size target, ResizeFilter filter);

}  // namespace morfanto::native::imaging::transform
