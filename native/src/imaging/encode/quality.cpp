/*
 * Maps the 1..100 quality onto AVIF's scale and onto AV1 quantiser indices, and converts between
 * those indices and libaom's 0..63 quantizers through one table.
 */
#include "imaging/encode/quality.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "imaging/convert.hpp"

namespace morfanto::native::imaging::encoding {
namespace {

// libaom's quantizer_to_qindex table: quantizer k gives 4k up to 61, then 249 and 255.
constexpr std::array<int, 64> kAomQuantiserIndex = {
    0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  48,  52,  56,  60,
    64,  68,  72,  76,  80,  84,  88,  92,  96,  100, 104, 108, 112, 116, 120, 124,
    128, 132, 136, 140, 144, 148, 152, 156, 160, 164, 168, 172, 176, 180, 184, 188,
    192, 196, 200, 204, 208, 212, 216, 220, 224, 228, 232, 236, 240, 244, 249, 255};

}  // namespace

int hold_quality(int quality) { return std::clamp(quality, 1, 100); }

int avif_quality(int quality) {
  const float scaled = 0.75f * static_cast<float>(hold_quality(quality));
  // Example: quality 50 gives 37.5, cut to 37. Quality 1 gives 0.75, which is cut to 0 and then
  // raised to 1.
  return static_cast<int>(std::max<std::int64_t>(1, round_to_range(std::trunc(scaled), 0, 75)));
}

int av1_quantiser_index(int avif_quality) {
  const float x = static_cast<float>(avif_quality) / 100.0f;
  float f;
  // Piecewise linear: 25 gives 0.75×255 (about 191), 50 gives 0.625×255 (about 159), and 90 gives
  // 0.26×255 (about 66).
  if (x <= 0.25f) {
    f = 1.0f - x;
  } else if (x < 0.82f) {
    f = 0.875f - x / 2.0f;
  } else {
    f = 2.6f * (1.0f - x);
  }
  return static_cast<int>(round_to_range(255.0f * f, 0, 255));
}

int aom_quantizer_for_index(int index) {
  int best = 0;
  for (int k = 1; k < static_cast<int>(kAomQuantiserIndex.size()); ++k) {
    // Strict < keeps the lower quantizer on a tie: index 2 lies 2 from both 0 and 4, so it gives
    // 0.
    if (std::abs(kAomQuantiserIndex[k] - index) < std::abs(kAomQuantiserIndex[best] - index)) {
      best = k;
    }
  }
  return best;
}

int aom_index_of_quantizer(int quantizer) {
  // Quantizers outside 0..63 are clamped, not rejected.
  return kAomQuantiserIndex[std::clamp(quantizer, 0, 63)];
}

}  // namespace morfanto::native::imaging::encoding
