// Blur and unsharp masking written here: the job's blur is a fixed approximation (three boxes per
// direction, widths from σ) and its sharpening a threshold rule on top of a Gaussian, both over
// the process-wide pool. Horizontal passes work row by row in per-thread scratch rows; vertical
// passes go down bands of columns, so that every step reads memory in order.
#include "imaging/transform/blur.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "imaging/convert.hpp"
#include "parallel/thread_pool.hpp"

namespace morfanto::native::imaging::transform {
namespace {

// Samples per vertical band: 64 RGBA pixels, a few cache lines per row.
constexpr std::size_t kBandSamples = 256;
// The widest exact Gaussian of the unsharp mask, in pixels each side (σ up to about 10).
constexpr double kMaxGaussianRadius = 32;

std::uint8_t rounded_byte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<std::uint8_t>(value + 0.5f);
}

std::size_t clamp_index(std::int64_t i, std::size_t n) {
  if (i < 0) return 0;
  return std::min(static_cast<std::size_t>(i), n - 1);
}

// One box pass along a line of `n` pixels of `channels` samples, `step` samples apart from one
// pixel to the next; the window is 2r + 1 pixels, the border pixels repeated beyond the ends.
void box_line(const std::uint8_t* in, std::uint8_t* out, std::size_t n, std::size_t channels,
              std::size_t r) {
  const float inverse = 1.0f / static_cast<float>(2 * r + 1);
  for (std::size_t c = 0; c < channels; ++c) {
    std::uint64_t sum = std::uint64_t{in[c]} * (r + 1);
    for (std::size_t j = 1; j <= r; ++j) sum += in[clamp_index(j, n) * channels + c];
    for (std::size_t i = 0; i < n; ++i) {
      out[i * channels + c] = rounded_byte(static_cast<float>(sum) * inverse);
      sum += in[clamp_index(static_cast<std::int64_t>(i + r + 1), n) * channels + c];
      sum -= in[clamp_index(static_cast<std::int64_t>(i) - static_cast<std::int64_t>(r), n) *
                    channels +
                c];
    }
  }
}

// One box pass down `height` rows of `samples` samples each (row after row in `in`), every
// sample column on its own.
void box_columns(const std::uint8_t* in, std::uint8_t* out, std::size_t height, std::size_t samples,
                 std::size_t r, std::vector<std::uint64_t>& sums) {
  const float inverse = 1.0f / static_cast<float>(2 * r + 1);
  sums.assign(samples, 0);
  for (std::size_t s = 0; s < samples; ++s) sums[s] = std::uint64_t{in[s]} * (r + 1);
  for (std::size_t j = 1; j <= r; ++j) {
    const std::uint8_t* row = in + clamp_index(j, height) * samples;
    for (std::size_t s = 0; s < samples; ++s) sums[s] += row[s];
  }
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* made = out + y * samples;
    for (std::size_t s = 0; s < samples; ++s) {
      made[s] = rounded_byte(static_cast<float>(sums[s]) * inverse);
    }
    const std::uint8_t* entering =
        in + clamp_index(static_cast<std::int64_t>(y + r + 1), height) * samples;
    const std::uint8_t* leaving =
        in +
        clamp_index(static_cast<std::int64_t>(y) - static_cast<std::int64_t>(r), height) * samples;
    for (std::size_t s = 0; s < samples; ++s) sums[s] += entering[s] - std::uint64_t{leaving[s]};
  }
}

std::size_t row_grain(const Image& image) {
  const std::size_t row = std::size_t{image.width} * channels(image.form);
  return parallel::grain_for(image.height, std::max<std::size_t>(1, (1u << 16) / row));
}

void blur_rows(Image& image, const BoxWidths& boxes) {
  const std::size_t channels_per_pixel = channels(image.form);
  const std::size_t row_samples = std::size_t{image.width} * channels_per_pixel;
  parallel::for_ranges(image.height, row_grain(image), [&](std::size_t begin, std::size_t end) {
    std::vector<std::uint8_t> a(row_samples), b(row_samples);
    for (std::size_t y = begin; y < end; ++y) {
      std::uint8_t* row = image.pixels.data() + y * row_samples;
      box_line(row, a.data(), image.width, channels_per_pixel, boxes.widths[0] / 2);
      box_line(a.data(), b.data(), image.width, channels_per_pixel, boxes.widths[1] / 2);
      box_line(b.data(), row, image.width, channels_per_pixel, boxes.widths[2] / 2);
    }
  });
}

void blur_columns(Image& image, const BoxWidths& boxes) {
  const std::size_t row_samples = std::size_t{image.width} * channels(image.form);
  const std::size_t band = std::max<std::size_t>(
      channels(image.form), kBandSamples / channels(image.form) * channels(image.form));
  const std::size_t bands = (row_samples + band - 1) / band;
  const std::size_t height = image.height;
  parallel::for_ranges(bands, 1, [&](std::size_t begin, std::size_t end) {
    std::vector<std::uint8_t> a, b;
    std::vector<std::uint64_t> sums;
    for (std::size_t index = begin; index < end; ++index) {
      const std::size_t first = index * band;
      const std::size_t samples = std::min(band, row_samples - first);
      a.resize(samples * height);
      b.resize(samples * height);
      for (std::size_t y = 0; y < height; ++y) {
        std::copy_n(image.pixels.data() + y * row_samples + first, samples, a.data() + y * samples);
      }
      box_columns(a.data(), b.data(), height, samples, boxes.widths[0] / 2, sums);
      box_columns(b.data(), a.data(), height, samples, boxes.widths[1] / 2, sums);
      box_columns(a.data(), b.data(), height, samples, boxes.widths[2] / 2, sums);
      for (std::size_t y = 0; y < height; ++y) {
        std::copy_n(b.data() + y * samples, samples, image.pixels.data() + y * row_samples + first);
      }
    }
  });
}

Status check_eight_bit(const Image& image) {
  if (bytes_per_channel(image.form) != 1) return Error("the filters take 8-bit pixels");
  return check_pixels(image);
}

// Gaussian weights for offsets −radius..radius, summing to 1.
std::vector<float> gaussian_weights(double sigma, std::size_t radius) {
  std::vector<double> weights(2 * radius + 1);
  double sum = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const double d = static_cast<double>(i) - static_cast<double>(radius);
    weights[i] = std::exp(-(d * d) / (2 * sigma * sigma));
    sum += weights[i];
  }
  std::vector<float> normalised(weights.size());
  for (std::size_t i = 0; i < weights.size(); ++i) {
    normalised[i] = static_cast<float>(weights[i] / sum);
  }
  return normalised;
}

// The unsharp rule for one sample c against its blurred value b.
std::uint8_t sharpened(int c, int b) {
  const int difference = c - b;
  if (difference <= 1 && difference >= -1) return static_cast<std::uint8_t>(c);
  return static_cast<std::uint8_t>(std::clamp(c + difference, 0, 255));
}

void sharpen_against(Image& image, const Image& blurred) {
  const std::size_t samples = image.pixels.size();
  parallel::for_ranges(samples, parallel::grain_for(samples, 1 << 16),
                       [&](std::size_t begin, std::size_t end) {
                         for (std::size_t s = begin; s < end; ++s) {
                           image.pixels[s] = sharpened(image.pixels[s], blurred.pixels[s]);
                         }
                       });
}

// Each row of `image` blurred along itself into `across`. The row is copied into floats with its
// border pixels repeated `radius` times at both ends, so every tap is a straight run of samples.
void gaussian_rows(const Image& image, Image& across, const std::vector<float>& weights) {
  const std::size_t radius = weights.size() / 2;
  const std::size_t channels_per_pixel = channels(image.form);
  const std::size_t width = image.width;
  const std::size_t row_samples = width * channels_per_pixel;
  parallel::for_ranges(image.height, row_grain(image), [&](std::size_t begin, std::size_t end) {
    std::vector<float> padded((width + 2 * radius) * channels_per_pixel);
    std::vector<float> sum(row_samples);
    for (std::size_t y = begin; y < end; ++y) {
      const std::uint8_t* in = image.pixels.data() + y * row_samples;
      for (std::size_t x = 0; x < width + 2 * radius; ++x) {
        const std::size_t from =
            clamp_index(static_cast<std::int64_t>(x) - static_cast<std::int64_t>(radius), width);
        for (std::size_t c = 0; c < channels_per_pixel; ++c) {
          padded[x * channels_per_pixel + c] = in[from * channels_per_pixel + c];
        }
      }
      std::fill(sum.begin(), sum.end(), 0.0f);
      for (std::size_t k = 0; k < weights.size(); ++k) {
        const float weight = weights[k];
        const float* taps = padded.data() + k * channels_per_pixel;
        for (std::size_t s = 0; s < row_samples; ++s) sum[s] += weight * taps[s];
      }
      std::uint8_t* out = across.pixels.data() + y * row_samples;
      for (std::size_t s = 0; s < row_samples; ++s) out[s] = rounded_byte(sum[s]);
    }
  });
}

// The vertical pass over `across`, row by row, which gives the blurred value of each sample just
// when its own sample in `image` is rewritten by the unsharp rule.
void gaussian_columns_and_sharpen(Image& image, const Image& across,
                                  const std::vector<float>& weights) {
  const std::size_t radius = weights.size() / 2;
  const std::size_t row_samples = std::size_t{image.width} * channels(image.form);
  const std::size_t height = image.height;
  parallel::for_ranges(height, row_grain(image), [&](std::size_t begin, std::size_t end) {
    std::vector<float> sum(row_samples);
    for (std::size_t y = begin; y < end; ++y) {
      std::fill(sum.begin(), sum.end(), 0.0f);
      for (std::size_t k = 0; k < weights.size(); ++k) {
        const std::size_t at = clamp_index(
            static_cast<std::int64_t>(y + k) - static_cast<std::int64_t>(radius), height);
        const std::uint8_t* row = across.pixels.data() + at * row_samples;
        const float weight = weights[k];
        for (std::size_t s = 0; s < row_samples; ++s) sum[s] += weight * row[s];
      }
      std::uint8_t* row = image.pixels.data() + y * row_samples;
      for (std::size_t s = 0; s < row_samples; ++s)
        row[s] = sharpened(row[s], rounded_byte(sum[s]));
    }
  });
}

}  // namespace

BoxWidths box_widths(double sigma, std::uint32_t longest) {
  BoxWidths boxes{{1, 1, 1}};
  if (!(sigma > 0)) return boxes;
  const double cap = 2.0 * longest + 1;
  constexpr double n = 3;
  const double variance = sigma * sigma;
  const double ideal = std::sqrt(12 * variance / n + 1);
  if (!(ideal < cap)) {
    const auto widest = static_cast<std::uint32_t>(std::min<double>(cap, 4294967295.0));
    return {{widest, widest, widest}};
  }
  double lower = std::floor(ideal);
  if (std::fmod(lower, 2) == 0) lower -= 1;
  const double upper = lower + 2;
  const double m_ideal =
      (12 * variance - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4);
  const double m = std::clamp(std::round(m_ideal), 0.0, n);
  for (int i = 0; i < 3; ++i) {
    boxes.widths[i] = static_cast<std::uint32_t>(std::min(cap, i < m ? lower : upper));
  }
  if (sigma >= 0.3 && boxes.widths[2] == 1 && cap >= 3) boxes.widths[2] = 3;
  return boxes;
}

Status fast_blur(Image& image, float sigma) {
  if (auto checked = check_eight_bit(image); !checked) return checked;
  if (!(sigma > 0) || image.width == 0 || image.height == 0) return Unit{};
  const BoxWidths boxes = box_widths(sigma, std::max(image.width, image.height));
  try {
    blur_rows(image, boxes);
    blur_columns(image, boxes);
  } catch (const std::bad_alloc&) {
    return Error("not enough memory to blur the image");
  }
  return Unit{};
}

Status unsharpen(Image& image, float sigma) {
  if (auto checked = check_eight_bit(image); !checked) return checked;
  if (!(sigma > 0) || image.width == 0 || image.height == 0) return Unit{};
  const double reach = std::ceil(3.0 * static_cast<double>(sigma));
  try {
    if (reach > kMaxGaussianRadius) {
      // Past a few dozen pixels the boxes approximate the Gaussian closely, at a cost that does
      // not grow with σ.
      Image blurred = image;
      if (auto made = fast_blur(blurred, sigma); !made) return made;
      sharpen_against(image, blurred);
      return Unit{};
    }
    const std::vector<float> weights =
        gaussian_weights(sigma, std::max<std::size_t>(1, static_cast<std::size_t>(reach)));
    auto across = new_image(image.width, image.height, image.form);
    if (!across) return std::move(across).error();
    gaussian_rows(image, across.value(), weights);
    gaussian_columns_and_sharpen(image, across.value(), weights);
  } catch (const std::bad_alloc&) {
    return Error("not enough memory to sharpen the image");
  }
  return Unit{};
}

}  // namespace morfanto::native::imaging::transform
