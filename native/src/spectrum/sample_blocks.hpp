// The bytes of little-endian 32-bit float samples as they arrive on a pipe, kept in fixed blocks so
// that a long stream is never copied to grow a single buffer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace morfanto::native::spectrum {

class SampleBlocks {
 public:
  // A multiple of 4, so no sample is split between blocks.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  // Room for the next bytes: the rest of the last block, or a new block.
  std::span<std::uint8_t> free_space() {
    if (bytes_ == blocks_.size() * kBlockBytes) {
      blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kBlockBytes));
    }
    const std::size_t used = bytes_ % kBlockBytes;
    return {blocks_.back().get() + used, kBlockBytes - used};
  }
  // Counts `count` bytes written into free_space().
  void commit(std::size_t count) { bytes_ += count; }

  // Whole samples received; a trailing partial sample is left out.
  std::size_t samples() const { return bytes_ / 4; }

  void copy(std::size_t start, std::size_t count, float* out) const {
    for (std::size_t i = start; i < start + count; ++i) {
      const std::size_t byte = i * 4;
      std::uint32_t bits;
      std::memcpy(&bits, blocks_[byte / kBlockBytes].get() + byte % kBlockBytes, 4);
      if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
      *out++ = std::bit_cast<float>(bits);
    }
  }

 private:
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::size_t bytes_ = 0;
};

}  // namespace morfanto::native::spectrum
