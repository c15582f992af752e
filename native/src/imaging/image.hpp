// A decoded image: its size and its pixels in the form the decoder delivered, without conversion.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace morfanto::native::imaging {

enum class PixelForm {
  Grey8,
  GreyAlpha8,
  Rgb8,
  Rgba8,
  Grey16,
  GreyAlpha16,
  Rgb16,
  Rgba16,
  RgbF32,
  RgbaF32,
};

constexpr int channels(PixelForm form) {
  switch (form) {
    case PixelForm::Grey8:
    case PixelForm::Grey16:
      return 1;
    case PixelForm::GreyAlpha8:
    case PixelForm::GreyAlpha16:
      return 2;
    case PixelForm::Rgb8:
    case PixelForm::Rgb16:
    case PixelForm::RgbF32:
      return 3;
    default:
      return 4;
  }
}

constexpr int bytes_per_channel(PixelForm form) {
  switch (form) {
    case PixelForm::Grey8:
    case PixelForm::GreyAlpha8:
    case PixelForm::Rgb8:
    case PixelForm::Rgba8:
      return 1;
    case PixelForm::RgbF32:
    case PixelForm::RgbaF32:
      return 4;
    default:
      return 2;
  }
}

constexpr bool has_alpha(PixelForm form) { return channels(form) == 2 || channels(form) == 4; }

// Rows from the top, no gaps between rows; 16-bit and float samples in native byte order.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelForm form = PixelForm::Rgba8;
  std::vector<std::uint8_t> pixels;

  std::size_t bytes_per_pixel() const {
    return static_cast<std::size_t>(channels(form)) * bytes_per_channel(form);
  }
};

using IccProfile = std::optional<std::vector<std::uint8_t>>;

struct DecodedImage {
  Image image;
  IccProfile icc;
};

}  // namespace morfanto::native::imaging
