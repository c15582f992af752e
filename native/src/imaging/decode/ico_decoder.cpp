/*
 * Decodes an ICO file by choosing one image from its directory and passing that image's bytes to
 * the PNG decoder or to the icon-bitmap decoder. The six-byte header and the sixteen-byte
 * directory entries are read as little-endian fields, but only after their extent has been checked
 * against the file.
 */
#include "imaging/decode/ico_decoder.hpp"

#include <cstring>

#include "imaging/decode/bmp_decoder.hpp"
#include "imaging/decode/errors.hpp"
#include "imaging/decode/png_decoder.hpp"

namespace morfanto::native::imaging::decode {

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kDirectoryEntrySize = 16;

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::uint16_t u16_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

struct Entry {
  std::uint32_t width;  // 0 in the directory means 256
  std::uint32_t height;
  std::uint16_t bits;
  std::uint32_t size;
  std::uint32_t offset;
};

// Larger area first, then more bits per pixel.
bool larger(const Entry& a, const Entry& b) {
  const std::uint64_t area_a = std::uint64_t{a.width} * a.height;
  const std::uint64_t area_b = std::uint64_t{b.width} * b.height;
  return area_a != area_b ? area_a > area_b : a.bits > b.bits;
}

}  // namespace

Result<DecoderOutput> decode_ico(std::span<const std::uint8_t> file) {
  if (file.size() < kHeaderSize || u16_at(file, 0) != 0 || u16_at(file, 2) != 1) {
    return decoding_error(ImageFormat::Ico, "not an icon file");
  }
  const std::size_t count = u16_at(file, 4);
  if (count == 0) return decoding_error(ImageFormat::Ico, "no images in the icon");
  // The count is at most 65535, so the directory's size cannot overflow.
  if (file.size() < kHeaderSize + count * kDirectoryEntrySize) {
    return decoding_error(ImageFormat::Ico, "truncated directory");
  }

  std::optional<Entry> best;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kDirectoryEntrySize;
    // Width and height are single bytes in which 0 stands for 256; bits, size and offset follow at
    // bytes 6, 8 and 12.
    const Entry entry{file[at] == 0 ? 256u : file[at], file[at + 1] == 0 ? 256u : file[at + 1],
                      u16_at(file, at + 6), u32_at(file, at + 8), u32_at(file, at + 12)};
    if (!best || larger(entry, *best)) best = entry;
  }
  // best is always set because the count is above zero. Comparing the offset first keeps the
  // subtraction from wrapping: offset 900 and size 200 in a 1000-byte file leave 100 bytes, so
  // that entry is rejected.
  if (best->offset > file.size() || file.size() - best->offset < best->size) {
    return decoding_error(ImageFormat::Ico, "image data outside the file");
  }
  const auto data = file.subspan(best->offset, best->size);

  static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // An entry stored as PNG is recognised by its signature, not by any directory field.
  if (data.size() >= sizeof kPngSignature &&
      std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0) {
    return decode_png(data);
  }
  return decode_icon_bitmap(data);
}

}  // namespace morfanto::native::imaging::decode
