// Trilinear interpolation inside one cell of a table, shared by lookup and apply_rgba8 so that
// both give bit-identical results.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace morfanto::native::lut::cell {

// Where one input coordinate falls: the cell's lower index and the fraction within it.
struct Axis {
  std::uint64_t index;
  float fraction;
};

// `c` is held to [0, 1] (NaN counts as 0), then scaled to the grid; 1 uses the last cell with
// fraction 1.
inline Axis locate(float c, std::uint64_t size) {
  if (!(c > 0.0f)) c = 0.0f;
  if (c > 1.0f) c = 1.0f;
  const float v = c * static_cast<float>(size - 1);
  const std::uint64_t index = std::min(static_cast<std::uint64_t>(std::floor(v)), size - 2);
  return {index, v - static_cast<float>(index)};
}

inline float lerp(float a, float b, float f) { return a + f * (b - a); }

// Interpolates the cell whose first corner starts at `base`: along red, then green, then blue.
// `green_step` and `blue_step` are the distances in floats between neighbouring entries.
inline std::array<float, 3> interpolate(const float* base, std::uint64_t green_step,
                                        std::uint64_t blue_step, float fr, float fg, float fb) {
  const float* c00 = base;
  const float* c10 = base + green_step;
  const float* c01 = base + blue_step;
  const float* c11 = base + green_step + blue_step;
  std::array<float, 3> out;
  for (int ch = 0; ch < 3; ++ch) {
    const float g0b0 = lerp(c00[ch], c00[3 + ch], fr);
    const float g1b0 = lerp(c10[ch], c10[3 + ch], fr);
    const float g0b1 = lerp(c01[ch], c01[3 + ch], fr);
    const float g1b1 = lerp(c11[ch], c11[3 + ch], fr);
    const float b0 = lerp(g0b0, g1b0, fg);
    const float b1 = lerp(g0b1, g1b1, fg);
    out[ch] = lerp(b0, b1, fb);
  }
  return out;
}

}  // namespace morfanto::native::lut::cell
