#include "page_image.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace morfanto::ocr {

namespace imaging = native::imaging;

namespace {

// One sample as a fraction of full scale; float samples are held to 0..1 and NaN reads as 0.
double unit_sample(const std::uint8_t* at, int bytes) {
  if (bytes == 1) return *at / 255.0;
  if (bytes == 2) {
    std::uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value / 65535.0;
  }
  float value;
  std::memcpy(&value, at, sizeof value);
  if (!(value > 0)) return 0;
  return std::min(static_cast<double>(value), 1.0);
}

l_int32 to_byte(double unit) { return static_cast<l_int32>(std::lround(unit * 255)); }

void copy_grey8(const imaging::Image& image, Pix* pix) {
  const l_int32 wpl = pixGetWpl(pix);
  l_uint32* data = pixGetData(pix);
  const std::uint8_t* source = image.pixels.data();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    l_uint32* line = data + static_cast<std::size_t>(y) * wpl;
    for (std::uint32_t x = 0; x < image.width; ++x) SET_DATA_BYTE(line, x, *source++);
  }
}

void copy_rgb8(const imaging::Image& image, Pix* pix) {
  const l_int32 wpl = pixGetWpl(pix);
  l_uint32* data = pixGetData(pix);
  const std::uint8_t* source = image.pixels.data();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    l_uint32* line = data + static_cast<std::size_t>(y) * wpl;
    for (std::uint32_t x = 0; x < image.width; ++x, source += 3) {
      composeRGBPixel(source[0], source[1], source[2], line + x);
    }
  }
}

// Every other form: samples read as fractions, colour laid over white by its alpha.
void convert_general(const imaging::Image& image, Pix* pix) {
  const int channels = imaging::channels(image.form);
  const int bytes = imaging::bytes_per_channel(image.form);
  const bool alpha = imaging::has_alpha(image.form);
  const int colours = channels >= 3 ? 3 : 1;
  const l_int32 wpl = pixGetWpl(pix);
  l_uint32* data = pixGetData(pix);
  const std::uint8_t* source = image.pixels.data();
  const std::size_t pixel_bytes = image.bytes_per_pixel();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    l_uint32* line = data + static_cast<std::size_t>(y) * wpl;
    for (std::uint32_t x = 0; x < image.width; ++x, source += pixel_bytes) {
      const double a = alpha ? unit_sample(source + (channels - 1) * bytes, bytes) : 1.0;
      l_int32 value[3];
      for (int c = 0; c < colours; ++c) {
        value[c] = to_byte(unit_sample(source + c * bytes, bytes) * a + (1 - a));
      }
      if (colours == 1) {
        SET_DATA_BYTE(line, x, value[0]);
      } else {
        composeRGBPixel(value[0], value[1], value[2], line + x);
      }
    }
  }
}

}  // namespace

PixPtr eight_bit_pix(const imaging::Image& image) {
  if (image.width == 0 || image.height == 0) return nullptr;
  const bool grey = imaging::channels(image.form) < 3;
  PixPtr pix(pixCreate(static_cast<l_int32>(image.width), static_cast<l_int32>(image.height),
                       grey ? 8 : 32));
  if (!pix) return nullptr;
  if (image.form == imaging::PixelForm::Grey8) {
    copy_grey8(image, pix.get());
  } else if (image.form == imaging::PixelForm::Rgb8) {
    copy_rgb8(image, pix.get());
  } else {
    convert_general(image, pix.get());
  }
  return pix;
}

PixPtr limit_longer_side(PixPtr pix, int longest) {
  if (!pix) return pix;
  const l_int32 width = pixGetWidth(pix.get());
  const l_int32 height = pixGetHeight(pix.get());
  const l_int32 longer = std::max(width, height);
  if (longer <= longest) return pix;
  const double scale = static_cast<double>(longest) / longer;
  const auto scaled = [&](l_int32 side) {
    return std::max<l_int32>(1, static_cast<l_int32>(std::lround(side * scale)));
  };
  const l_int32 new_width = width >= height ? longest : scaled(width);
  const l_int32 new_height = width >= height ? scaled(height) : longest;
  return PixPtr(pixScaleToSize(pix.get(), new_width, new_height));
}

}  // namespace morfanto::ocr
