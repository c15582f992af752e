// Detail filters on 8-bit pixels (every channel, alpha included): a fast Gaussian-like blur and
// unsharp masking. Both run over the process-wide pool.
#pragma once

#include "common/result.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::transform {

// Approximates a Gaussian blur of standard deviation σ by three box blurs per direction, the box
// widths chosen by the usual boxes-for-Gaussian rule; edges repeat the border pixels. Works in
// place on 8-bit images of any channel count. σ that is not a positive number does nothing; a
// huge or infinite σ is held to boxes as wide as the image.
Status fast_blur(Image& image, float sigma);

// Unsharp masking: b is the image blurred by a Gaussian of σ; every sample c with |c − b| > 1
// becomes c + (c − b), held to 0..255. σ that is not a positive number does nothing.
Status unsharpen(Image& image, float sigma);

// The three box widths (odd, at least 1) of the fast blur for σ, none wider than 2 × `longest`
// + 1. From σ 0.3 on, at least one box is 3 wide, so that the smallest blur the job applies
// still changes the image.
struct BoxWidths {
  std::uint32_t widths[3];
};
BoxWidths box_widths(double sigma, std::uint32_t longest);

}  // namespace morfanto::native::imaging::transform
