/*
 * Builds and checks pixel buffers and converts images between pixel forms. new_image and
 * check_pixels both size buffers through pixel_bytes, so a buffer made by one passes the other.
 * convert checks its input, allocates the target with new_image and dispatches on input and output
 * sample widths to convert_samples, which copies grey to RGB, fills a missing alpha with the
 * maximum sample and rescales each sample through scale_sample.
 */
#include "imaging/convert.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace morfanto::native::imaging {
namespace {

std::string decimal(std::uint64_t value) {
  char digits[24];
  // to_chars writes digits without a terminator, and the returned end pointer bounds the string;
  // 24 chars hold any 64-bit value, which has at most 20 digits.
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::string size_text(std::uint32_t width, std::uint32_t height) {
  return decimal(width) + "x" + decimal(height);
}

// Reads sample `index` of a buffer whose samples are of type T.
template <typename T>
T sample_at(const std::uint8_t* bytes, std::size_t index) {
  T value;
  // memcpy reads a sample at any alignment of the byte buffer, where a cast pointer could not.
  std::memcpy(&value, bytes + index * sizeof(T), sizeof(T));
  return value;
}

template <typename Out>
constexpr Out opaque() {
  return std::numeric_limits<Out>::max();
}

template <typename Out, typename In>
Out scale_sample(In value) {
  if constexpr (std::is_same_v<In, float>) {
    // Floats are held to 0..1 first, so 1.5 becomes the maximum; 0.5 to 8 bits gives 127.5,
    // rounded to 128.
    const double v = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
    return static_cast<Out>(round_to_range(v * opaque<Out>(), 0, opaque<Out>()));
  } else if constexpr (sizeof(Out) == sizeof(In)) {
    return value;
  } else if constexpr (sizeof(Out) == 1) {
    // Narrowing rounds v / 257: 65535 gives 65663 / 257 = 255, and 32896 gives 33024 / 257 = 128.
    return static_cast<Out>((value + 128u) / 257u);
  } else {
    // Widening multiplies by 257, so 255 maps to 65535 and 0 stays 0.
    return static_cast<Out>(value * 257u);
  }
}

// Converts every pixel of `in` (samples of type In) to RGB or RGBA with samples of type Out.
template <typename Out, typename In>
void convert_samples(const Image& in, Image& out) {
  const std::size_t in_channels = channels(in.form);
  const std::size_t out_channels = channels(out.form);
  const std::size_t count = static_cast<std::size_t>(in.width) * in.height;
  const std::uint8_t* source = in.pixels.data();
  std::uint8_t* target = out.pixels.data();
  for (std::size_t p = 0; p < count; ++p) {
    const std::size_t base = p * in_channels;
    Out rgba[4];
    // One or two input channels are grey or grey plus alpha, and grey is copied to R, G and B.
    if (in_channels <= 2) {
      rgba[0] = rgba[1] = rgba[2] = scale_sample<Out>(sample_at<In>(source, base));
      rgba[3] =
          in_channels == 2 ? scale_sample<Out>(sample_at<In>(source, base + 1)) : opaque<Out>();
    } else {
      for (int c = 0; c < 3; ++c) rgba[c] = scale_sample<Out>(sample_at<In>(source, base + c));
      rgba[3] =
          in_channels == 4 ? scale_sample<Out>(sample_at<In>(source, base + 3)) : opaque<Out>();
    }
    // Only out_channels samples are copied, so for an RGB target the computed alpha is dropped.
    std::memcpy(target + p * out_channels * sizeof(Out), rgba, out_channels * sizeof(Out));
  }
}

Result<Image> convert(const Image& in, PixelForm target) {
  if (auto checked = check_pixels(in); !checked) return std::move(checked).error();
  // Same form: a copy of the input is returned without conversion.
  if (in.form == target) return in;
  auto made = new_image(in.width, in.height, target);
  if (!made) return made;
  Image& out = made.value();
  const bool wide = bytes_per_channel(target) == 2;
  switch (bytes_per_channel(in.form)) {
    case 1:
      wide ? convert_samples<std::uint16_t, std::uint8_t>(in, out)
           : convert_samples<std::uint8_t, std::uint8_t>(in, out);
      break;
    case 2:
      wide ? convert_samples<std::uint16_t, std::uint16_t>(in, out)
           : convert_samples<std::uint8_t, std::uint16_t>(in, out);
      break;
    // Any other sample width is read as float.
    default:
      wide ? convert_samples<std::uint16_t, float>(in, out)
           : convert_samples<std::uint8_t, float>(in, out);
      break;
  }
  return made;
}

}  // namespace

std::optional<std::size_t> pixel_bytes(std::uint32_t width, std::uint32_t height, PixelForm form) {
  const std::size_t per_pixel =
      static_cast<std::size_t>(channels(form)) * static_cast<std::size_t>(bytes_per_channel(form));
  std::size_t total = 0;
  // Both products are checked, so a width and height near 2^32 each give none rather than a
  // wrapped size.
  if (__builtin_mul_overflow(static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                             &total) ||
      __builtin_mul_overflow(total, per_pixel, &total)) {
    return std::nullopt;
  }
  return total;
}

Result<Image> new_image(std::uint32_t width, std::uint32_t height, PixelForm form) {
  const auto bytes = pixel_bytes(width, height, form);
  // The size check comes before resize, which value-initializes the new bytes to zero.
  if (!bytes || *bytes > kMaxImageBytes) {
    return Error("image of " + size_text(width, height) + " pixels is too large");
  }
  Image image;
  image.width = width;
  image.height = height;
  image.form = form;
  try {
    image.pixels.resize(*bytes);
  } catch (const std::bad_alloc&) {
    return Error("not enough memory for an image of " + size_text(width, height) + " pixels");
  }
  return image;
}

Status check_pixels(const Image& image) {
  const auto bytes = pixel_bytes(image.width, image.height, image.form);
  if (!bytes || *bytes != image.pixels.size()) {
    return Error("pixel buffer of " + decimal(image.pixels.size()) +
                 " bytes does not match an image of " + size_text(image.width, image.height) +
                 " pixels");
  }
  return Unit{};
}

std::int64_t round_to_range(double value, std::int64_t low, std::int64_t high) {
  if (std::isnan(value)) return low;
  const double rounded = std::round(value);  // halves away from zero
  // Clamping in double before the cast keeps the conversion within int64's range, where an
  // out-of-range cast would be undefined.
  if (rounded <= static_cast<double>(low)) return low;
  if (rounded >= static_cast<double>(high)) return high;
  return static_cast<std::int64_t>(rounded);
}

Result<Image> to_rgba8(const Image& image) { return convert(image, PixelForm::Rgba8); }
Result<Image> to_rgb8(const Image& image) { return convert(image, PixelForm::Rgb8); }
Result<Image> to_rgb16(const Image& image) { return convert(image, PixelForm::Rgb16); }

}  // namespace morfanto::native::imaging
