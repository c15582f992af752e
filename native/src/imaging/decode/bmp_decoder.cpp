/*
 * Decodes Windows bitmaps, from a whole BMP file or from a bitmap inside an icon, into 8-bit RGB
 * or RGBA. read_layout parses the DIB header, masks and palette into a Layout. decode_bitmap then
 * allocates the image with its stored size and fills it through a PixelSink from either the
 * uncompressed or the run-length reader; for icons under 32 bits it then applies the AND mask.
 * PixelSink turns stored rows, bottom-up unless marked otherwise, into top-down image rows.
 */
#include "imaging/decode/bmp_decoder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <optional>
#include <vector>

#include "imaging/decode/errors.hpp"
#include "imaging/decode/limits.hpp"

namespace morfanto::native::imaging::decode {

namespace {

// Compression codes read from the info header; any other value is refused as unsupported.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// The file header before the DIB header, holding 'BM' and, at offset 10, the pixel data offset.
constexpr std::size_t kFileHeaderSize = 14;

// A run covers at most 255 pixels with two bytes; only the escapes that skip the rest of a row or
// of the bitmap go further, and a bitmap that is mostly skipped is not one anybody stores.
constexpr std::uint64_t kRunLengthPixelsPerByte = 1024;

Error bmp_error(std::string_view detail) { return decoding_error(ImageFormat::Bmp, detail); }
Error bmp_unsupported(std::string_view detail) {
  return unsupported_variant_error(ImageFormat::Bmp, detail);
}

// Bounds-checked little-endian reads.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
  std::size_t size() const { return data_.size(); }
  const std::uint8_t* at(std::size_t offset) const { return data_.data() + offset; }
  bool has(std::size_t offset, std::size_t count) const {
    // Written as a subtraction so that offset + count cannot wrap: has(10, 4) on 12 bytes is false
    // because 12 - 10 < 4.
    return offset <= data_.size() && data_.size() - offset >= count;
  }
  std::optional<std::uint16_t> u16(std::size_t offset) const {
    if (!has(offset, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8);
  }
  std::optional<std::uint32_t> u32(std::size_t offset) const {
    if (!has(offset, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(data_[offset]) |
           static_cast<std::uint32_t>(data_[offset + 1]) << 8 |
           static_cast<std::uint32_t>(data_[offset + 2]) << 16 |
           static_cast<std::uint32_t>(data_[offset + 3]) << 24;
  }

 private:
  std::span<const std::uint8_t> data_;
};

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t maximum = 0;

  // The shift is the mask's lowest set bit and the maximum is the mask shifted down: 0x03e0 gives
  // shift 5 and maximum 31.
  static Channel of(std::uint32_t mask) {
    Channel channel;
    channel.mask = mask;
    if (mask == 0) return channel;
    channel.shift = std::countr_zero(mask);
    channel.maximum = mask >> channel.shift;
    return channel;
  }

  // A zero mask leaves the channel out and gives `absent`; colour channels pass 0 and alpha passes
  // 255.
  std::uint8_t value(std::uint32_t pixel, std::uint8_t absent) const {
    if (mask == 0) return absent;
    const std::uint64_t raw = (pixel & mask) >> shift;
    // An 8-bit field is taken as is; a 5-bit field with raw 16 gives (8160 + 31) / 62 = 132.
    if (maximum == 255) return static_cast<std::uint8_t>(raw);
    // raw × 255 / maximum, to the nearest integer with halves upward.
    return static_cast<std::uint8_t>((raw * 510 + maximum) / (2 * maximum));
  }
};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Layout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool top_down = false;
  std::uint16_t bits = 0;
  std::uint32_t compression = kRgb;
  std::array<Channel, 4> channels{};  // red, green, blue, alpha
  bool alpha = false;                 // the output carries an alpha channel
  std::vector<Rgba> palette;
  std::size_t palette_end = 0;  // where the colour table (or the header) ends
};

// A 12-byte header has 16-bit unsigned sizes and 3-byte palette entries; the 40- to 124-byte
// headers have signed 32-bit sizes, a compression code and a colour count. Any other size is
// unsupported.
Result<Layout> read_layout(const Bytes& bytes, std::size_t dib, bool in_icon) {
  const auto header_size = bytes.u32(dib);
  if (!header_size) return bmp_error("truncated header");
  Layout layout;
  std::int64_t width = 0, height = 0;
  std::size_t palette_entry = 4;
  std::uint32_t colours_used = 0;
  std::size_t masks_end = dib + *header_size;
  std::array<std::uint32_t, 4> masks{};

  if (*header_size == 12) {  // OS/2 1.x
    if (!bytes.has(dib, 12)) return bmp_error("truncated header");
    width = *bytes.u16(dib + 4);
    height = *bytes.u16(dib + 6);
    layout.bits = *bytes.u16(dib + 10);
    palette_entry = 3;
  } else if (*header_size == 40 || *header_size == 52 || *header_size == 56 ||
             *header_size == 108 || *header_size == 124) {
    if (!bytes.has(dib, *header_size)) return bmp_error("truncated header");
    width = static_cast<std::int32_t>(*bytes.u32(dib + 4));
    height = static_cast<std::int32_t>(*bytes.u32(dib + 8));
    layout.bits = *bytes.u16(dib + 14);
    layout.compression = *bytes.u32(dib + 16);
    colours_used = *bytes.u32(dib + 32);
    // Bit-field masks start at dib + 40 in each accepted header. After a 40-byte header they
    // extend masks_end, so the palette is sought past them; a longer header holds them itself,
    // four of them when it is at least 56 bytes.
    if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
      std::size_t mask_count = layout.compression == kAlphaBitFields ? 4 : 3;
      std::size_t mask_start = dib + 40;
      if (*header_size == 40) {
        masks_end = mask_start + mask_count * 4;  // the masks follow the short header
      } else {
        mask_count = *header_size >= 56 ? 4 : 3;
      }
      for (std::size_t i = 0; i < mask_count; ++i) {
        const auto mask = bytes.u32(mask_start + i * 4);
        if (!mask) return bmp_error("truncated colour masks");
        masks[i] = *mask;
      }
    }
  } else {
    return bmp_unsupported("unsupported header size");
  }

  // A zero width or height, a negative width and the lowest int32 height are rejected.
  if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
    return bmp_error("invalid image size");
  }
  layout.top_down = height < 0;
  if (layout.top_down) height = -height;
  // An icon header height of 64 gives 32 rows; a height of 1 halves to 0 and is rejected below.
  if (in_icon) height /= 2;  // the header counts the AND mask's rows too
  if (height == 0) return bmp_error("invalid image size");
  layout.width = static_cast<std::uint32_t>(width);
  layout.height = static_cast<std::uint32_t>(height);

  const std::uint16_t bits = layout.bits;
  switch (layout.compression) {
    case kRgb:
      if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return bmp_unsupported("unsupported bit depth");
      }
      break;
    case kRle8:
      if (bits != 8) return bmp_error("RLE8 needs 8 bits per pixel");
      break;
    case kRle4:
      if (bits != 4) return bmp_error("RLE4 needs 4 bits per pixel");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (bits != 16 && bits != 32) return bmp_error("bit fields need 16 or 32 bits per pixel");
      break;
    default:
      return bmp_unsupported("unsupported compression");
  }
  if (layout.top_down && (layout.compression == kRle8 || layout.compression == kRle4)) {
    return bmp_error("a compressed bitmap cannot be stored top-down");
  }

  // Uncompressed 16 and 32 bits use fixed masks: five bits per colour, or eight per colour with
  // the top byte as alpha only inside an icon.
  if (layout.compression == kRgb && bits == 16) {
    masks = {0x7c00, 0x03e0, 0x001f, 0};
  } else if (layout.compression == kRgb && bits == 32) {
    masks = {0x00ff0000, 0x0000ff00, 0x000000ff, in_icon ? 0xff000000u : 0u};
  }
  for (std::size_t i = 0; i < 4; ++i) layout.channels[i] = Channel::of(masks[i]);
  // Icons always carry alpha so the AND mask can clear it; elsewhere alpha needs a nonzero alpha
  // mask.
  layout.alpha = in_icon || layout.channels[3].mask != 0;

  layout.palette_end = masks_end;
  if (bits <= 8) {
    // A colour count of zero means the full table, and a larger count is capped: 300 at 8 bits
    // becomes 256.
    std::size_t count = colours_used == 0 ? std::size_t{1} << bits : colours_used;
    count = std::min<std::size_t>(count, std::size_t{1} << bits);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t entry = masks_end + i * palette_entry;
      if (!bytes.has(entry, palette_entry)) break;  // a short table: missing entries are black
      const std::uint8_t* p = bytes.at(entry);
      layout.palette.push_back({p[2], p[1], p[0], 255});
    }
    // palette_end counts the whole declared table even when it was cut short, so an icon's pixel
    // data is sought after it.
    layout.palette_end = masks_end + count * palette_entry;
  }
  return layout;
}

// Receives decoded pixels row by row (rows counted from the top) and fills the image.
class PixelSink {
 public:
  PixelSink(Image& image, const Layout& layout) : image_(image), layout_(layout) {}

  // With height 10 and bottom-up storage, stored row 0 is image row 9.
  void set(std::size_t x, std::size_t stored_row, Rgba colour) {
    const std::size_t row = layout_.top_down ? stored_row : layout_.height - 1 - stored_row;
    const std::size_t channels = layout_.alpha ? 4 : 3;
    // Three or four bytes per pixel, matching the Rgb8 or Rgba8 form decode_bitmap chose from
    // layout_.alpha.
    std::uint8_t* out = image_.pixels.data() + (row * layout_.width + x) * channels;
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
    if (layout_.alpha) out[3] = colour.a;
  }

  Rgba palette(std::size_t index) const {
    // An index past the palette, as from a short table, gives opaque black.
    return index < layout_.palette.size() ? layout_.palette[index] : Rgba{};
  }

 private:
  Image& image_;
  const Layout& layout_;
};

// Bytes of one stored row, padded to 32 bits.
std::uint64_t row_stride(const Layout& layout) {
  // Bits per row rounded up to whole 32-bit words: width 3 at 24 bits is 72 bits, padded to 12
  // bytes; width 10 at 1 bit gives 4 bytes.
  return (static_cast<std::uint64_t>(layout.width) * layout.bits + 31) / 32 * 4;
}

// The bytes the pixel data takes: exactly for an uncompressed bitmap, at least for a compressed
// one.
StoredSize stored_size(const Layout& layout, std::size_t data_bytes) {
  if (layout.compression == kRle8 || layout.compression == kRle4) {
    // Run-length data has no fixed size, so the pixel count and the pixels each byte may cover are
    // passed instead.
    return {std::uint64_t{layout.width} * layout.height, kRunLengthPixelsPerByte, data_bytes};
  }
  return {saturating_product(row_stride(layout), layout.height), 1, data_bytes};
}

// The data has been checked to hold every row.
void read_uncompressed(const Bytes& bytes, std::size_t data, const Layout& layout,
                       PixelSink& sink) {
  const std::uint64_t stride = row_stride(layout);
  for (std::size_t y = 0; y < layout.height; ++y) {
    const std::uint8_t* row = bytes.at(data + y * stride);
    for (std::size_t x = 0; x < layout.width; ++x) {
      switch (layout.bits) {
        case 1:
          // 1 bit: the most significant bit of each byte is the leftmost pixel.
          sink.set(x, y, sink.palette(row[x >> 3] >> (7 - (x & 7)) & 1));
          break;
        case 4:
          // 4 bits: the high nibble comes first, so x = 3 reads the low nibble of byte 1.
          sink.set(x, y, sink.palette(row[x >> 1] >> ((x & 1) ? 0 : 4) & 0xf));
          break;
        case 8:
          sink.set(x, y, sink.palette(row[x]));
          break;
        case 24:
          // 24-bit pixels are stored blue, green, red.
          sink.set(x, y, {row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255});
          break;
        default: {
          std::uint32_t pixel = 0;
          if (layout.bits == 16) {
            pixel = static_cast<std::uint32_t>(row[x * 2] | row[x * 2 + 1] << 8);
          } else {
            const std::uint8_t* p = row + x * 4;
            pixel = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                    static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
          }
          const auto& c = layout.channels;
          // 16 and 32 bits go through the channel masks; with no alpha mask the pixel is opaque.
          sink.set(x, y,
                   {c[0].value(pixel, 0), c[1].value(pixel, 0), c[2].value(pixel, 0),
                    c[3].value(pixel, 255)});
        }
      }
    }
  }
}

// RLE8 and RLE4: runs and literal stretches of palette indices, with end-of-line, end-of-bitmap
// and delta escapes. Pixels that the data never reaches stay black; data cut short ends early.
void read_run_length(const Bytes& bytes, std::size_t data, const Layout& layout, PixelSink& sink) {
  const bool four_bits = layout.compression == kRle4;
  std::size_t x = 0, y = 0;
  std::size_t position = data;
  // Pixels beyond the image, from long runs or deltas, are skipped while x still advances.
  auto put = [&](std::size_t index) {
    if (x < layout.width && y < layout.height) sink.set(x, y, sink.palette(index));
    ++x;
  };
  // Decoding stops once y passes the last row or fewer than two bytes remain.
  while (y < layout.height && bytes.has(position, 2)) {
    const std::uint8_t count = *bytes.at(position);
    const std::uint8_t value = *bytes.at(position + 1);
    position += 2;
    if (count > 0) {
      for (std::size_t i = 0; i < count; ++i) {
        // In RLE4 a run alternates the two nibbles of `value`, high first.
        put(four_bits ? ((i & 1) ? value & 0xf : value >> 4) : value);
      }
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      if (!bytes.has(position, 2)) break;
      // A delta moves right and down by the next two bytes; a y past the last row ends the loop.
      x += *bytes.at(position);
      y += *bytes.at(position + 1);
      position += 2;
    } else {  // a literal stretch, padded to a 16-bit boundary
      // Bytes of the stretch: RLE4 packs two indices per byte, so 5 indices take 3 bytes, then one
      // pad byte makes the step even.
      const std::size_t length = four_bits ? (value + 1u) / 2 : value;
      if (!bytes.has(position, length)) break;
      for (std::size_t i = 0; i < value; ++i) {
        const std::uint8_t byte = *bytes.at(position + (four_bits ? i / 2 : i));
        put(four_bits ? ((i & 1) ? byte & 0xf : byte >> 4) : byte);
      }
      position += length + (length & 1);
    }
  }
}

// The AND mask of an icon: a set bit makes the pixel transparent.
void apply_and_mask(const Bytes& bytes, std::size_t mask, const Layout& layout, Image& image) {
  // The mask has 1 bit per pixel in rows padded to 32 bits; a mask that overflows or runs past the
  // data is skipped without error.
  const std::uint64_t stride = (static_cast<std::uint64_t>(layout.width) + 31) / 32 * 4;
  std::uint64_t total = 0;
  if (__builtin_mul_overflow(stride, layout.height, &total) || !bytes.has(mask, total)) return;
  for (std::size_t y = 0; y < layout.height; ++y) {
    const std::uint8_t* row = bytes.at(mask + y * stride);
    const std::size_t out_row = layout.top_down ? y : layout.height - 1 - y;
    for (std::size_t x = 0; x < layout.width; ++x) {
      if (row[x >> 3] >> (7 - (x & 7)) & 1) {
        // Byte 3 of a 4-byte pixel: icon layouts always have alpha, so the image is Rgba8.
        image.pixels[(out_row * layout.width + x) * 4 + 3] = 0;
      }
    }
  }
}

Result<DecoderOutput> decode_bitmap(const Bytes& bytes, std::size_t dib,
                                    std::optional<std::size_t> data_offset, bool in_icon) {
  auto read = read_layout(bytes, dib, in_icon);
  if (!read) return std::move(read).error();
  const Layout& layout = *read;
  // A BMP file gives the data offset, while an icon bitmap's data follows the palette.
  const std::size_t data = data_offset.value_or(layout.palette_end);
  if (data >= bytes.size()) return bmp_error("image data truncated");

  const PixelForm form = layout.alpha ? PixelForm::Rgba8 : PixelForm::Rgb8;
  auto image = allocate_image(ImageFormat::Bmp, layout.width, layout.height, form,
                              stored_size(layout, bytes.size() - data));
  if (!image) return std::move(image).error();
  DecoderOutput output;
  output.image = std::move(image).value();
  PixelSink sink(output.image, layout);
  if (layout.compression == kRle8 || layout.compression == kRle4) {
    read_run_length(bytes, data, layout, sink);
  } else {
    read_uncompressed(bytes, data, layout, sink);
  }
  // Only uncompressed icons under 32 bits get the mask, which starts right after the colour rows.
  if (in_icon && layout.bits < 32 && layout.compression == kRgb) {
    apply_and_mask(bytes, data + row_stride(layout) * layout.height, layout, output.image);
  }
  return output;
}

}  // namespace

Result<DecoderOutput> decode_bmp(std::span<const std::uint8_t> file) {
  const Bytes bytes(file);
  // The 14-byte header must be present before the data offset at byte 10 is read.
  if (!bytes.has(0, kFileHeaderSize) || file[0] != 'B' || file[1] != 'M') {
    return bmp_error("not a BMP file");
  }
  return decode_bitmap(bytes, kFileHeaderSize, *bytes.u32(10), false);
}

Result<DecoderOutput> decode_icon_bitmap(std::span<const std::uint8_t> bitmap) {
  // Icon bitmaps have no file header, so the DIB header starts at byte 0.
  return decode_bitmap(Bytes(bitmap), 0, std::nullopt, true);
}

}  // namespace morfanto::native::imaging::decode
