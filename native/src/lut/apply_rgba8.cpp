// Applying a table to 8-bit pixels. Each band of the buffer keeps a small direct-mapped cache of
// the colours it has converted: photos repeat colours locally, and a fixed cache that fits in the
// processor's cache beats both a growing hash map and recomputing every pixel.
#include <cstring>
#include <vector>

#include "lut/cell.hpp"
#include "lut/lut.hpp"
#include "parallel/thread_pool.hpp"

namespace morfanto::native::lut {
namespace {

constexpr unsigned kCacheBits = 15;
constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
// Pixels per band at least, so that filling a band's cache stays a small part of its work.
constexpr std::size_t kMinimumBand = 1 << 17;

// x × 255 rounded to the nearest byte, halves away from zero; NaN and negatives give 0, values
// from 255 up (infinity included) give 255.
std::uint8_t to_byte(float x) {
  const float y = x * 255.0f;
  if (!(y > 0.0f)) return 0;
  if (y >= 255.0f) return 255;
  const int whole = static_cast<int>(y);
  return static_cast<std::uint8_t>(whole + (y - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

// Cell position and fraction of every byte value along one axis, as lookup computes them for
// value / 255.
struct AxisTable {
  std::uint64_t index[256];
  float fraction[256];

  explicit AxisTable(std::uint64_t size) {
    for (int v = 0; v < 256; ++v) {
      const cell::Axis axis = cell::locate(static_cast<float>(v) / 255.0f, size);
      index[v] = axis.index;
      fraction[v] = axis.fraction;
    }
  }
};

class BandConverter {
 public:
  BandConverter(const Lut& lut, const AxisTable& axes)
      : lut_(lut),
        axes_(axes),
        green_step_(lut.size * 3),
        blue_step_(lut.size * lut.size * 3),
        cache_(std::size_t{1} << kCacheBits, kEmpty) {}

  void run(std::uint8_t* group, std::size_t groups, std::size_t stride) {
    std::uint32_t last_key = 0xFFFFFFFFu;
    std::uint8_t last[3] = {0, 0, 0};
    for (std::size_t i = 0; i < groups; ++i, group += stride) {
      const std::uint32_t key = (std::uint32_t{group[0]} << 16) | (std::uint32_t{group[1]} << 8) |
                                std::uint32_t{group[2]};
      if (key != last_key) {
        convert(key, last);
        last_key = key;
      }
      group[0] = last[0];
      group[1] = last[1];
      group[2] = last[2];
    }
  }

 private:
  void convert(std::uint32_t key, std::uint8_t out[3]) {
    std::uint64_t& slot = cache_[(key * 2654435761u) >> (32 - kCacheBits)];
    if ((slot >> 32) != key) slot = (std::uint64_t{key} << 32) | compute(key);
    out[0] = static_cast<std::uint8_t>(slot >> 16);
    out[1] = static_cast<std::uint8_t>(slot >> 8);
    out[2] = static_cast<std::uint8_t>(slot);
  }

  std::uint32_t compute(std::uint32_t key) const {
    const unsigned r = key >> 16, g = (key >> 8) & 0xFF, b = key & 0xFF;
    const std::uint64_t size = lut_.size;
    const float* base =
        lut_.data.data() + ((axes_.index[b] * size + axes_.index[g]) * size + axes_.index[r]) * 3;
    const auto rgb = cell::interpolate(base, green_step_, blue_step_, axes_.fraction[r],
                                       axes_.fraction[g], axes_.fraction[b]);
    return (std::uint32_t{to_byte(rgb[0])} << 16) | (std::uint32_t{to_byte(rgb[1])} << 8) |
           std::uint32_t{to_byte(rgb[2])};
  }

  const Lut& lut_;
  const AxisTable& axes_;
  const std::uint64_t green_step_;
  const std::uint64_t blue_step_;
  std::vector<std::uint64_t> cache_;
};

}  // namespace

void Lut::apply_rgba8(std::span<std::uint8_t> pixels, std::size_t stride) const {
  if (stride < 3 || !usable()) return;
  const std::size_t groups = pixels.size() / stride;
  const AxisTable axes(size);
  parallel::for_ranges(
      groups, parallel::grain_for(groups, kMinimumBand), [&](std::size_t begin, std::size_t end) {
        BandConverter(*this, axes).run(pixels.data() + begin * stride, end - begin, stride);
      });
}

}  // namespace morfanto::native::lut
