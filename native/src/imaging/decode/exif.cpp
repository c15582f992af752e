/*
 * Finds the Orientation tag in the first image directory of an Exif block. TiffReader wraps the
 * block with its byte order and returns none for any read that would cross its end, so each offset
 * taken from the file is checked when it is used.
 */
#include "imaging/decode/exif.hpp"

#include <cstring>

namespace morfanto::native::imaging::decode {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntrySize = 12;

// Bounds-checked reads in the block's byte order.
class TiffReader {
 public:
  TiffReader(std::span<const std::uint8_t> data, bool little_endian)
      : data_(data), little_endian_(little_endian) {}

  std::optional<std::uint16_t> u16(std::size_t offset) const {
    // Testing the offset against the size first keeps size minus offset from wrapping around.
    if (offset > data_.size() || data_.size() - offset < 2) return std::nullopt;
    const std::uint8_t* p = data_.data() + offset;
    return little_endian_ ? static_cast<std::uint16_t>(p[0] | p[1] << 8)
                          : static_cast<std::uint16_t>(p[1] | p[0] << 8);
  }

  std::optional<std::uint32_t> u32(std::size_t offset) const {
    auto low = u16(little_endian_ ? offset : offset + 2);
    auto high = u16(little_endian_ ? offset + 2 : offset);
    if (!low || !high) return std::nullopt;
    // In little-endian order the bytes 0x12 0x01 read as 0x0112; u32 joins two such halves in the
    // same way.
    return static_cast<std::uint32_t>(*high) << 16 | *low;
  }

 private:
  std::span<const std::uint8_t> data_;
  bool little_endian_;
};

}  // namespace

std::optional<int> exif_orientation(std::span<const std::uint8_t> exif) {
  if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) exif = exif.subspan(6);
  // Offsets count from the start of the TIFF header, so the prefix is dropped first; eight bytes
  // hold the byte-order mark, the value 42 and the directory offset.
  if (exif.size() < 8) return std::nullopt;

  bool little_endian;
  if (exif[0] == 'I' && exif[1] == 'I') {
    little_endian = true;
  } else if (exif[0] == 'M' && exif[1] == 'M') {
    little_endian = false;
  } else {
    return std::nullopt;
  }
  const TiffReader reader(exif, little_endian);
  if (reader.u16(2) != 42) return std::nullopt;

  const auto directory = reader.u32(4);
  if (!directory) return std::nullopt;
  const auto entry_count = reader.u16(*directory);
  if (!entry_count) return std::nullopt;

  for (std::size_t i = 0; i < *entry_count; ++i) {
    // Entries follow a two-byte count: with the directory at 8, entry 1 starts at 8 + 2 + 12 = 22.
    const std::size_t entry = static_cast<std::size_t>(*directory) + 2 + i * kEntrySize;
    const auto tag = reader.u16(entry);
    if (!tag) return std::nullopt;  // the directory runs past the end of the block
    if (*tag != kOrientationTag) continue;
    // The tag must hold exactly one SHORT, whose value sits in the first two bytes of the entry's
    // value field.
    if (reader.u16(entry + 2) != kShortType || reader.u32(entry + 4) != 1u) return std::nullopt;
    const auto value = reader.u16(entry + 8);
    if (!value || *value < 1 || *value > 8) return std::nullopt;
    return static_cast<int>(*value);
  }
  return std::nullopt;
}

}  // namespace morfanto::native::imaging::decode
