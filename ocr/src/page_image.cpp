/*
 * Turns a decoded image into the 8-bit grey or 32-bit RGB Pix the recogniser reads. page_pix first
 * picks the target size with page_size, then fills the Pix in one of four ways: reduce when the
 * size shrinks, a straight byte copy for Grey8 or Rgb8, and convert_general for every other form.
 * convert_general and reduce both read rows through unit_row, which turns any sample depth into
 * fractions and lays alpha over white, and both write through to_byte and put. The source pixel
 * buffer is released before page_pix returns, whether or not the Pix could be created.
 */
#include "page_image.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace morfanto::ocr {

namespace imaging = native::imaging;

namespace {

// One sample as a fraction of full scale; float samples are held to 0..1 and NaN reads as 0.
double unit_sample(const std::uint8_t* at, int bytes) {
  // One and two byte samples are unsigned integers; any other width is read as a 32-bit float, and
  // memcpy reads each one from the byte buffer whatever its alignment.
  if (bytes == 1) return *at / 255.0;
  if (bytes == 2) {
    std::uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value / 65535.0;
  }
  float value;
  std::memcpy(&value, at, sizeof value);
  // Negative values and NaN both fail this test, since every comparison with NaN is false: -0.5
  // and NaN give 0, while 2.0 is cut to 1 below.
  if (!(value > 0)) return 0;
  return std::min(static_cast<double>(value), 1.0);
}

// Rounds to nearest, so 0.5 gives lround(127.5) = 128; callers keep the fraction in 0..1 or clamp
// the result.
l_int32 to_byte(double unit) { return static_cast<l_int32>(std::lround(unit * 255)); }

// Three or more channels (colour, with or without alpha) give an RGB page; one or two (grey, grey
// with alpha) give a grey page.
int colours_of(const imaging::Image& image) { return imaging::channels(image.form) >= 3 ? 3 : 1; }

// Grey pages hold one byte per pixel, set by its position x in the line; colour pages hold one
// 32-bit word per pixel, so line + x is that pixel's word.
void put(l_uint32* line, std::uint32_t x, int colours, const l_int32* value) {
  if (colours == 1) {
    SET_DATA_BYTE(line, x, value[0]);
  } else {
    composeRGBPixel(value[0], value[1], value[2], line + x);
  }
}

void copy_grey8(const imaging::Image& image, Pix* pix) {
  const l_int32 wpl = pixGetWpl(pix);
  l_uint32* data = pixGetData(pix);
  const std::uint8_t* source = image.pixels.data();
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // Leptonica pads each line to whole 32-bit words, so row y starts y * wpl words in, while the
    // source rows are packed with no padding.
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
    // Rgb8 samples are packed three bytes per pixel, in red, green, blue order.
    for (std::uint32_t x = 0; x < image.width; ++x, source += 3) {
      composeRGBPixel(source[0], source[1], source[2], line + x);
    }
  }
}

// One row as fractions of full scale, `colours` per pixel, colour laid over white by its alpha.
void unit_row(const imaging::Image& image, std::uint32_t y, double* out) {
  const int channels = imaging::channels(image.form);
  const int bytes = imaging::bytes_per_channel(image.form);
  const bool alpha = imaging::has_alpha(image.form);
  const int colours = colours_of(image);
  const std::size_t pixel_bytes = image.bytes_per_pixel();
  // Source rows are packed, so row y starts y * width * pixel_bytes bytes in; y is widened before
  // multiplying so large images do not overflow 32 bits.
  const std::uint8_t* source = image.pixels.data() + std::size_t{y} * image.width * pixel_bytes;
  for (std::uint32_t x = 0; x < image.width; ++x, source += pixel_bytes) {
    // Alpha is the last channel; without it every pixel counts as opaque (a = 1), and the blend
    // below leaves the sample as it is.
    const double a = alpha ? unit_sample(source + (channels - 1) * bytes, bytes) : 1.0;
    // v * a + (1 - a) lays the sample over white (1.0): with a = 0.2 and v = 0 the result is 0.8,
    // and with a = 0 every colour becomes white. out must have room for width * colours values.
    for (int c = 0; c < colours; ++c) *out++ = unit_sample(source + c * bytes, bytes) * a + (1 - a);
  }
}

// Every other form at full size: samples read as fractions, colour laid over white by its alpha.
void convert_general(const imaging::Image& image, Pix* pix) {
  const int colours = colours_of(image);
  const l_int32 wpl = pixGetWpl(pix);
  l_uint32* data = pixGetData(pix);
  // One row of width * colours fractions, refilled for every source row.
  std::vector<double> row(std::size_t{image.width} * colours);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    unit_row(image, y, row.data());
    l_uint32* line = data + static_cast<std::size_t>(y) * wpl;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      l_int32 value[3];
      // No clamp is needed here: unit_sample keeps each sample in 0..1 and the blend stays in
      // 0..1, so to_byte gives 0..255.
      for (int c = 0; c < colours; ++c) value[c] = to_byte(row[std::size_t{x} * colours + c]);
      put(line, x, colours, value);
    }
  }
}

// How one source pixel (column or row) falls on the smaller target: its share of target `first`
// and, where it straddles a boundary, of `first + 1`.
struct Share {
  // The target pixel the source pixel starts in, never past target - 1.
  std::uint32_t first = 0;
  // The part of the source pixel that falls in first: 1 unless it straddles a boundary.
  double first_part = 1;
  // The part that falls in first + 1; 0 when the source pixel lies wholly in first.
  double second_part = 0;
};

// Expects 1 <= target <= source. Example with 3 onto 2: scale is 1.5; pixel 0 lies wholly in
// target 0, pixel 1 straddles the boundary at 1.5 and gives 0.5 to each, and pixel 2 lies wholly
// in target 1, so each target gets 1.5 source pixels.
std::vector<Share> shares(std::uint32_t source, std::uint32_t target) {
  const double scale = static_cast<double>(source) / target;
  std::vector<Share> result(source);
  for (std::uint32_t s = 0; s < source; ++s) {
    // Clamped so that s / scale can never name a target past the last.
    const auto first =
        std::min<std::uint32_t>(target - 1, static_cast<std::uint32_t>(std::floor(s / scale)));
    const double boundary = (first + 1) * scale;
    Share& share = result[s];
    share.first = first;
    // The first + 1 < target test keeps second_part from ever pointing past the last target pixel;
    // in that case the whole source pixel stays in first.
    if (s + 1 > boundary && first + 1 < target) {
      share.first_part = boundary - s;
      share.second_part = s + 1 - boundary;
    }
  }
  return result;
}

// Area averaging: every target pixel is the mean of the source area it covers, read row by row.
void reduce(const imaging::Image& image, Pix* pix) {
  const int colours = colours_of(image);
  const std::uint32_t target_width = pixGetWidth(pix);
  const std::uint32_t target_height = pixGetHeight(pix);
  const std::vector<Share> columns = shares(image.width, target_width);
  const std::vector<Share> rows = shares(image.height, target_height);
  // The source area each target pixel covers, in source pixels: 4 × 2 onto 2 × 1 gives 2 * 2 = 4.
  const double area = static_cast<double>(image.width) / target_width *
                      (static_cast<double>(image.height) / target_height);

  const std::size_t target_row = std::size_t{target_width} * colours;
  std::vector<double> source_row(std::size_t{image.width} * colours);
  std::vector<double> narrowed(target_row);
  // current sums the target row being built; next gathers the parts of straddling source rows that
  // belong to the following target row.
  std::vector<double> current(target_row, 0.0), next(target_row, 0.0);
  std::uint32_t current_y = 0;
  const l_int32 wpl = pixGetWpl(pix);
  l_uint32* data = pixGetData(pix);
  // Writes target row y from current, turning each sum of shares into a mean by dividing by area.
  auto flush = [&](std::uint32_t y) {
    l_uint32* line = data + static_cast<std::size_t>(y) * wpl;
    for (std::uint32_t x = 0; x < target_width; ++x) {
      l_int32 value[3];
      for (int c = 0; c < colours; ++c) {
        value[c] =
            std::clamp<l_int32>(to_byte(current[std::size_t{x} * colours + c] / area), 0, 255);
      }
      put(line, x, colours, value);
    }
  };

  // Each source row is read once: first narrowed into target columns by the column shares, then
  // added to one or two target rows by its row share.
  for (std::uint32_t y = 0; y < image.height; ++y) {
    unit_row(image, y, source_row.data());
    std::fill(narrowed.begin(), narrowed.end(), 0.0);
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const Share& column = columns[x];
      for (int c = 0; c < colours; ++c) {
        const double value = source_row[std::size_t{x} * colours + c];
        narrowed[std::size_t{column.first} * colours + c] += value * column.first_part;
        if (column.second_part > 0) {
          narrowed[(std::size_t{column.first} + 1) * colours + c] += value * column.second_part;
        }
      }
    }
    const Share& row = rows[y];
    // Since the target is never taller than the source, rows[y].first grows by at most one per
    // source row, so a change means current_y is complete: it is written, and what was already
    // spilled into next becomes the new current.
    if (row.first != current_y) {
      flush(current_y);
      current.swap(next);
      std::fill(next.begin(), next.end(), 0.0);
      current_y = row.first;
    }
    for (std::size_t i = 0; i < target_row; ++i) {
      current[i] += narrowed[i] * row.first_part;
      if (row.second_part > 0) next[i] += narrowed[i] * row.second_part;
    }
  }
  // The last target row is never followed by a change of row inside the loop, so it is written
  // here.
  flush(current_y);
}

// The image's size, or scaled keeping the aspect so that the longer side is `longest`.
void page_size(std::uint32_t width, std::uint32_t height, int longest, l_int32& page_width,
               l_int32& page_height) {
  const std::uint32_t longer = std::max(width, height);
  if (longer <= static_cast<std::uint32_t>(longest)) {
    page_width = static_cast<l_int32>(width);
    page_height = static_cast<l_int32>(height);
    return;
  }
  // Example: 5 × 3 with longest 4 gives scale 0.8, a width of 4 and a height of lround(2.4) = 2.
  const double scale = static_cast<double>(longest) / longer;
  const auto scaled = [&](std::uint32_t side) {
    // The floor of 1 keeps a thin side from rounding to nothing: 20000 × 1 at 8000 would give
    // lround(0.4) = 0.
    return std::max<l_int32>(1, static_cast<l_int32>(std::lround(side * scale)));
  };
  // The longer side (the width, when the sides are equal) is set to exactly longest rather than
  // rounded.
  page_width = width >= height ? longest : scaled(width);
  page_height = width >= height ? scaled(height) : longest;
}

}  // namespace

PixPtr page_pix(imaging::Image image, int longest) {
  // An empty image returns before any size is computed or any Pix is created.
  if (image.width == 0 || image.height == 0) return nullptr;
  l_int32 width = 0, height = 0;
  page_size(image.width, image.height, longest, width, height);
  // 8 bits per pixel for grey, 32 for RGB; if pixCreate fails, the null handle is returned after
  // the buffer is freed.
  PixPtr pix(pixCreate(width, height, colours_of(image) == 1 ? 8 : 32));
  if (pix) {
    // Any change of size goes through reduce, whatever the pixel form; only images that fit take
    // the copy and convert paths.
    if (static_cast<std::uint32_t>(width) != image.width ||
        static_cast<std::uint32_t>(height) != image.height) {
      reduce(image, pix.get());
    } else if (image.form == imaging::PixelForm::Grey8) {
      copy_grey8(image, pix.get());
    } else if (image.form == imaging::PixelForm::Rgb8) {
      copy_rgb8(image, pix.get());
    } else {
      convert_general(image, pix.get());
    }
  }
  // Swapping with an empty vector frees the pixels now, rather than when the by-value parameter is
  // destroyed, which the language may put off until after the caller's full expression.
  std::vector<std::uint8_t>().swap(image.pixels);
  return pix;
}

}  // namespace morfanto::ocr
