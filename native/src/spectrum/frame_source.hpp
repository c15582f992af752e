// Where spectrum averaging reads its frames from: a plain sample array, or the blocks that
// samples arrive in from ffmpeg.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace morfanto::native::spectrum {

struct FrameSource {
  std::size_t samples = 0;
  // Copies `count` samples starting at `start` (within 0..samples) to `out`.
  std::function<void(std::size_t start, std::size_t count, float* out)> copy;
};

// spectrum_of over any source of samples.
std::vector<double> average_power_db(const FrameSource& source, std::size_t n,
                                     std::size_t max_frames);

}  // namespace morfanto::native::spectrum
