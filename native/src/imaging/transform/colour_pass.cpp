/*
 * Applies the job's colour filters to 8-bit RGBA pixels in place, in one pass. constants_for turns
 * Filters into per-job Constants once (zero brightness or contrast read as 1, the hue matrix, the
 * vignette geometry). apply_colour_pass then walks row bands on the process-wide pool and calls
 * adjust on each pixel with its vignette factor. Bands share only the read-only Constants and
 * write disjoint rows. needs_colour_pass tells whether any field would change a pixel.
 */
#include "imaging/transform/colour_pass.hpp"

#include <algorithm>
#include <cmath>

#include "imaging/convert.hpp"
#include "parallel/thread_pool.hpp"

namespace morfanto::native::imaging::transform {
namespace {

// Everything that does not depend on the pixel, worked out once per job.
struct Constants {
  float brightness = 1;
  float saturation = 1;
  float contrast = 1;
  bool hue = false;
  // Row-major 3×3 matrix applied to (r, g, b); read only when hue is set.
  float hue_matrix[9] = {};
  bool grayscale = false;
  bool sepia = false;
  bool negate = false;
  bool vignette = false;
  float centre_x = 0;
  float centre_y = 0;
  float reach = 1;  // distance from the centre to a corner
  // Fraction of reach inside which the vignette leaves pixels unchanged.
  float inner = 0;
  // Darkening at the corners, where the factor is 1 − strength.
  float strength = 0;
};

Constants constants_for(const Filters& filters, std::uint32_t width, std::uint32_t height) {
  Constants k;
  k.brightness = filters.brightness == 0 ? 1.0f : filters.brightness;
  // Zero saturation counts as unset unless grayscale is on; then it stays 0 and collapses each
  // pixel to its luminance before the hue and contrast stages.
  k.saturation = filters.saturation == 0 && !filters.grayscale ? 1.0f : filters.saturation;
  k.contrast = filters.contrast == 0 ? 1.0f : filters.contrast;
  k.hue = filters.hue != 0;
  if (k.hue) {
    // Degrees to radians.
    const float theta = filters.hue * 0.017453292f;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // The hueRotate matrix of the W3C Filter Effects specification.
    const float m[9] = {
        0.213f + 0.787f * c - 0.213f * s, 0.715f - 0.715f * c - 0.715f * s,
        0.072f - 0.072f * c + 0.928f * s, 0.213f - 0.213f * c + 0.143f * s,
        0.715f + 0.285f * c + 0.140f * s, 0.072f - 0.072f * c - 0.283f * s,
        0.213f - 0.213f * c - 0.787f * s, 0.715f - 0.715f * c + 0.715f * s,
        0.072f + 0.928f * c + 0.072f * s,
    };
    std::copy(std::begin(m), std::end(m), k.hue_matrix);
  }
  k.grayscale = filters.grayscale;
  k.sepia = filters.sepia;
  k.negate = filters.negate;
  k.vignette = filters.vignette > 0;
  if (k.vignette) {
    k.centre_x = static_cast<float>(width) / 2;
    k.centre_y = static_cast<float>(height) / 2;
    k.reach = std::sqrt(k.centre_x * k.centre_x + k.centre_y * k.centre_y);
    // For vignette 1, inner is 0.3 and strength 0.95, so corners keep 5%; for 0.5, inner is 0.45
    // and strength 0.675.
    k.inner = 0.6f - 0.3f * filters.vignette;
    k.strength = 0.55f * filters.vignette + 0.4f;
  }
  return k;
}

std::uint8_t store(float value) { return static_cast<std::uint8_t>(round_to_range(value, 0, 255)); }

void adjust(std::uint8_t* pixel, const Constants& k, float vignette_factor) {
  float r = pixel[0], g = pixel[1], b = pixel[2];
  r *= k.brightness;
  g *= k.brightness;
  b *= k.brightness;
  if (k.saturation != 1) {
    // Rec. 709 luminance; saturation scales each channel's distance from it, so 0 gives grey and 2
    // doubles the spread.
    const float l = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    r = l + k.saturation * (r - l);
    g = l + k.saturation * (g - l);
    b = l + k.saturation * (b - l);
  }
  if (k.hue) {
    const float* m = k.hue_matrix;
    const float r2 = m[0] * r + m[1] * g + m[2] * b;
    const float g2 = m[3] * r + m[4] * g + m[5] * b;
    const float b2 = m[6] * r + m[7] * g + m[8] * b;
    r = r2, g = g2, b = b2;
  }
  if (k.contrast != 1) {
    // Contrast pivots on 128: 128 stays 128, and with contrast 2 a value of 200 becomes −128 + 400
    // = 272, stored as 255.
    const float base = (1 - k.contrast) * 128;
    r = base + k.contrast * r;
    g = base + k.contrast * g;
    b = base + k.contrast * b;
  }
  if (k.grayscale) r = g = b = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  if (k.sepia) {
    const float r2 = 0.393f * r + 0.769f * g + 0.189f * b;
    const float g2 = 0.349f * r + 0.686f * g + 0.168f * b;
    const float b2 = 0.272f * r + 0.534f * g + 0.131f * b;
    r = r2, g = g2, b = b2;
  }
  // Negate comes before the vignette, so the vignette darkens the negated colours.
  if (k.negate) r = 255 - r, g = 255 - g, b = 255 - b;
  if (k.vignette) r *= vignette_factor, g *= vignette_factor, b *= vignette_factor;
  pixel[0] = store(r);
  pixel[1] = store(g);
  pixel[2] = store(b);
}

// p·(1 − kv·t²) takes this factor for the pixel at (x, y).
float vignette_factor(const Constants& k, std::size_t x, std::size_t y) {
  const float dx = static_cast<float>(x) - k.centre_x;
  const float dy = static_cast<float>(y) - k.centre_y;
  // d runs from 0 at the centre to 1 at a corner.
  const float d = std::sqrt(dx * dx + dy * dy) / k.reach;
  // NaN, from an infinite strength, is held to 0 like any value below the range.
  float t = (d - k.inner) / (1 - k.inner);
  // With inner 0.3 and d 0.65, t is 0.35 / 0.7 = 0.5, giving a factor of 1 − 0.95 × 0.25 = 0.7625.
  t = t > 0 ? std::min(t, 1.0f) : 0.0f;
  return 1 - k.strength * t * t;
}

}  // namespace

bool needs_colour_pass(const Filters& f) {
  // Zero brightness and zero contrast mean unset, as in constants_for.
  return (f.brightness != 0 && f.brightness != 1) || f.saturation != 1 || f.hue != 0 ||
         (f.contrast != 0 && f.contrast != 1) || f.grayscale || f.sepia || f.negate ||
         f.vignette > 0;
}

Status apply_colour_pass(Image& image, const Filters& filters) {
  if (image.form != PixelForm::Rgba8) return Error("the colour pass takes RGBA8 pixels");
  if (auto checked = check_pixels(image); !checked) return checked;
  const Constants k = constants_for(filters, image.width, image.height);
  const std::size_t width = image.width;
  // Each band holds at least about 16384 pixels: a width of 1000 gives 16 rows.
  const std::size_t minimum_rows =
      std::max<std::size_t>(1, (1u << 14) / std::max<std::size_t>(1, width));
  parallel::for_ranges(image.height, parallel::grain_for(image.height, minimum_rows),
                       [&](std::size_t begin, std::size_t end) {
                         for (std::size_t y = begin; y < end; ++y) {
                           std::uint8_t* pixel = image.pixels.data() + y * width * 4;
                           for (std::size_t x = 0; x < width; ++x, pixel += 4) {
                             adjust(pixel, k, k.vignette ? vignette_factor(k, x, y) : 1.0f);
                           }
                         }
                       });
  return Unit{};
}

}  // namespace morfanto::native::imaging::transform
