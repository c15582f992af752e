/*
 * Writes an RGB8 image as an uncompressed 24-bit BMP to a sink. It checks the form, the pixel data
 * and the size, then sends the 14-byte file header and the 40-byte info header in one write. It
 * then streams one padded row at a time from the bottom row up, swapping each pixel to blue,
 * green, red order.
 */
#include "imaging/encode/bmp.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/convert.hpp"
#include "imaging/encode/dimensions.hpp"

namespace morfanto::native::imaging::encoding {
namespace {

constexpr std::uint32_t kHeadersSize = 14 + 40;

void put_le(std::uint8_t* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

Status write_bmp(const Image& rgb8, Sink& sink) {
  if (rgb8.form != PixelForm::Rgb8) return Error("the BMP encoder takes RGB8 pixels");
  if (auto checked = check_pixels(rgb8); !checked) return checked;
  // BMP stores width and height in signed 32-bit fields, hence the 0x7FFFFFFF limit.
  if (auto fits = check_dimensions(rgb8, "BMP", 0x7FFFFFFF); !fits) return fits;
  // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
  const std::uint64_t stride = (static_cast<std::uint64_t>(rgb8.width) * 3 + 3) / 4 * 4;
  const std::uint64_t data_size = stride * rgb8.height;
  // The file-size field is 32 bits, so the headers plus the pixel data must fit in it.
  if (data_size > 0xFFFFFFFFull - kHeadersSize) return Error("The image is too large for BMP");

  std::array<std::uint8_t, kHeadersSize> headers{};
  headers[0] = 'B';
  headers[1] = 'M';
  put_le(&headers[2], static_cast<std::uint32_t>(kHeadersSize + data_size), 4);
  put_le(&headers[10], kHeadersSize, 4);  // offset of the pixels
  put_le(&headers[14], 40, 4);            // BITMAPINFOHEADER
  put_le(&headers[18], rgb8.width, 4);
  put_le(&headers[22], rgb8.height, 4);  // positive: rows bottom-up
  put_le(&headers[26], 1, 2);            // planes
  put_le(&headers[28], 24, 2);           // bits per pixel
  put_le(&headers[30], 0, 4);            // BI_RGB, no compression
  put_le(&headers[34], static_cast<std::uint32_t>(data_size), 4);
  if (auto s = sink.write(headers.data(), headers.size()); !s) return s;

  // Bytes past width * 3 are never written, so the padding stays zero in every row.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
  const std::size_t source_stride = static_cast<std::size_t>(rgb8.width) * 3;
  // Counts down from height - 1 to 0; testing before decrementing stops without wrapping the
  // unsigned y.
  for (std::uint32_t y = rgb8.height; y-- > 0;) {
    const std::uint8_t* source = rgb8.pixels.data() + y * source_stride;
    for (std::size_t x = 0; x < rgb8.width; ++x) {
      // The source holds R, G, B, and BMP stores B, G, R.
      row[x * 3] = source[x * 3 + 2];
      row[x * 3 + 1] = source[x * 3 + 1];
      row[x * 3 + 2] = source[x * 3];
    }
    if (auto s = sink.write(row.data(), row.size()); !s) return s;
  }
  return Unit{};
}

}  // namespace morfanto::native::imaging::encoding
