// The job's colour adjustments in one pass over 8-bit RGBA pixels, in place.
#pragma once

#include "common/result.hpp"
#include "imaging/image.hpp"
#include "imaging/job.hpp"

namespace morfanto::native::imaging::transform {

// Whether any field asks for the colour pass: brightness or contrast other than 0 and 1,
// saturation other than 1, a hue turn, grayscale, sepia, negate or a vignette.
bool needs_colour_pass(const Filters& filters);

// Brightness, saturation, hue, contrast, grayscale, sepia, negate and vignette, in that order, in
// 32-bit float without clamping between the stages; each channel rounded and held to 0..255 at
// the end (NaN stores 0). Alpha is never touched. Runs over the process-wide pool in row bands.
Status apply_colour_pass(Image& rgba8, const Filters& filters);

}  // namespace morfanto::native::imaging::transform
