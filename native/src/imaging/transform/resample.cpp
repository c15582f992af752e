// A separable resampler written here rather than taken from a library: the job resizes in the
// source's own pixel form (grey to RGBA, 8-bit, 16-bit and float), on the process-wide pool, and
// none of Debian's resizers does both (swscale and libvips bring their own threads, pixman takes
// 8-bit only).
//
// Each output row is made in one go: the vertical taps are summed into a float row of the source's
// width, and the horizontal taps of every output pixel are summed from that row, so no
// intermediate image is needed. Only when the image grows much taller while it narrows is it
// cheaper to shrink the rows first; then the same routine runs twice, once per direction.
#include "imaging/transform/resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <vector>

#include "imaging/convert.hpp"
#include "parallel/thread_pool.hpp"

namespace morfanto::native::imaging::transform {
namespace {

// The weight tables of one axis hold about six entries per source or output pixel; beyond this
// many, the side is far longer than any picture and the resize is refused.
constexpr std::size_t kMaxWeights = std::size_t{1} << 24;

double sinc(double x) {
  if (x == 0) return 1;
  const double a = std::numbers::pi * x;
  return std::sin(a) / a;
}

double kernel(ResizeFilter filter, double x) {
  x = std::fabs(x);
  if (filter == ResizeFilter::Triangle) return x < 1 ? 1 - x : 0;
  return x < 3 ? sinc(x) * sinc(x / 3) : 0;
}

double kernel_radius(ResizeFilter filter) { return filter == ResizeFilter::Triangle ? 1 : 3; }

// Which source samples make each output sample along one axis, and with what weights.
struct Axis {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<std::size_t> offset;
  std::vector<float> weights;

  double mean_taps() const {
    return first.empty() ? 0 : static_cast<double>(weights.size()) / first.size();
  }
};

Axis identity_axis(std::uint32_t size) {
  Axis axis;
  axis.first.resize(size);
  axis.count.assign(size, 1);
  axis.offset.resize(size);
  axis.weights.assign(size, 1.0f);
  for (std::uint32_t i = 0; i < size; ++i) axis.first[i] = axis.offset[i] = i;
  return axis;
}

Result<Axis> axis_weights(std::uint32_t in, std::uint32_t out, ResizeFilter filter) {
  if (in == out) return identity_axis(out);
  const double scale = static_cast<double>(in) / out;
  const double stretch = std::max(1.0, scale);
  const double support = kernel_radius(filter) * stretch;
  if (static_cast<double>(out) * (2 * support + 2) > static_cast<double>(kMaxWeights)) {
    return Error("Immagine troppo grande da ridimensionare");
  }
  Axis axis;
  axis.first.resize(out);
  axis.count.resize(out);
  axis.offset.resize(out);
  std::vector<double> taps;
  for (std::uint32_t o = 0; o < out; ++o) {
    // Pixel i covers [i, i + 1); its centre is i + 0.5.
    const double centre = (o + 0.5) * scale;
    const auto low = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support)));
    const auto high = static_cast<std::int64_t>(std::min<double>(in, std::ceil(centre + support)));
    taps.clear();
    double sum = 0;
    for (std::int64_t i = low; i < high; ++i) {
      const double weight = kernel(filter, (static_cast<double>(i) + 0.5 - centre) / stretch);
      taps.push_back(weight);
      sum += weight;
    }
    axis.offset[o] = axis.weights.size();
    if (taps.empty() || sum == 0) {
      axis.first[o] = static_cast<std::uint32_t>(
          std::clamp<double>(std::floor(centre), 0, static_cast<double>(in) - 1));
      axis.count[o] = 1;
      axis.weights.push_back(1.0f);
      continue;
    }
    axis.first[o] = static_cast<std::uint32_t>(low);
    axis.count[o] = static_cast<std::uint32_t>(taps.size());
    for (const double weight : taps) axis.weights.push_back(static_cast<float>(weight / sum));
  }
  return axis;
}

template <typename T>
T store(float value) {
  if constexpr (std::is_same_v<T, float>) {
    return value;
  } else {
    constexpr float kTop = static_cast<float>(std::numeric_limits<T>::max());
    if (!(value > 0.0f)) return 0;
    if (value >= kTop) return static_cast<T>(kTop);
    return static_cast<T>(value + 0.5f);
  }
}

// sum[i] += weight × row[i] for a whole row of samples.
template <typename T>
void accumulate(float* __restrict sum, const T* __restrict row, float weight, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) sum[i] += weight * static_cast<float>(row[i]);
}

// Makes every row of `target` from `source`: the vertical taps of `rows` into a float row, then
// the horizontal taps of `columns` from it.
template <typename T, int kChannels>
void resample_rows(const Image& source, Image& target, const Axis& columns, const Axis& rows) {
  const std::size_t in_samples = std::size_t{source.width} * kChannels;
  const std::size_t out_samples = std::size_t{target.width} * kChannels;
  const T* in = reinterpret_cast<const T*>(source.pixels.data());
  T* out = reinterpret_cast<T*>(target.pixels.data());
  const std::size_t row_cost = in_samples + out_samples;
  const std::size_t minimum_rows = std::max<std::size_t>(1, (std::size_t{1} << 16) / row_cost);
  parallel::for_ranges(
      target.height, parallel::grain_for(target.height, minimum_rows),
      [&](std::size_t begin, std::size_t end) {
        std::vector<float> line(in_samples);
        for (std::size_t y = begin; y < end; ++y) {
          std::fill(line.begin(), line.end(), 0.0f);
          const float* row_weights = rows.weights.data() + rows.offset[y];
          for (std::uint32_t k = 0; k < rows.count[y]; ++k) {
            accumulate(line.data(), in + (rows.first[y] + std::size_t{k}) * in_samples,
                       row_weights[k], in_samples);
          }
          T* made = out + y * out_samples;
          for (std::size_t x = 0; x < target.width; ++x) {
            const float* weights = columns.weights.data() + columns.offset[x];
            const float* taps = line.data() + std::size_t{columns.first[x]} * kChannels;
            float sum[kChannels] = {};
            for (std::uint32_t j = 0; j < columns.count[x]; ++j) {
              for (int c = 0; c < kChannels; ++c) sum[c] += weights[j] * taps[j * kChannels + c];
            }
            for (int c = 0; c < kChannels; ++c) made[x * kChannels + c] = store<T>(sum[c]);
          }
        }
      });
}

template <typename T, int kChannels>
Result<Image> resize_as(const Image& image, Size target, const Axis& columns, const Axis& rows) {
  const double width = image.width, height = image.height;
  // Work of each order in taps summed: rows first makes each output row from full source rows;
  // columns first narrows every source row, then sums rows of the narrowed image.
  const double rows_first =
      target.height * (width * rows.mean_taps() + target.width * columns.mean_taps());
  const double columns_first = height * (width + target.width * columns.mean_taps()) +
                               target.height * target.width * (rows.mean_taps() + 1);
  auto made = new_image(target.width, target.height, image.form);
  if (!made) return made;
  if (rows_first <= columns_first) {
    resample_rows<T, kChannels>(image, made.value(), columns, rows);
    return made;
  }
  auto narrowed = new_image(target.width, image.height, image.form);
  if (!narrowed) return narrowed;
  resample_rows<T, kChannels>(image, narrowed.value(), columns, identity_axis(image.height));
  resample_rows<T, kChannels>(narrowed.value(), made.value(), identity_axis(target.width), rows);
  return made;
}

template <typename T>
Result<Image> resize_samples(const Image& image, Size target, const Axis& columns,
                             const Axis& rows) {
  switch (channels(image.form)) {
    case 1:
      return resize_as<T, 1>(image, target, columns, rows);
    case 2:
      return resize_as<T, 2>(image, target, columns, rows);
    case 3:
      return resize_as<T, 3>(image, target, columns, rows);
    default:
      return resize_as<T, 4>(image, target, columns, rows);
  }
}

}  // namespace

Result<Image> resize(const Image& image, Size target, ResizeFilter filter) {
  if (auto checked = check_pixels(image); !checked) return std::move(checked).error();
  if (target.width == 0 || target.height == 0 || image.width == 0 || image.height == 0) {
    return Error("cannot resize to or from an empty image");
  }
  if (target.width == image.width && target.height == image.height) return image;
  try {
    auto columns = axis_weights(image.width, target.width, filter);
    if (!columns) return std::move(columns).error();
    auto rows = axis_weights(image.height, target.height, filter);
    if (!rows) return std::move(rows).error();
    switch (bytes_per_channel(image.form)) {
      case 1:
        return resize_samples<std::uint8_t>(image, target, columns.value(), rows.value());
      case 2:
        return resize_samples<std::uint16_t>(image, target, columns.value(), rows.value());
      default:
        return resize_samples<float>(image, target, columns.value(), rows.value());
    }
  } catch (const std::bad_alloc&) {
    return Error("not enough memory to resize the image");
  }
}

}  // namespace morfanto::native::imaging::transform
