// The bytes of little-endian 32-bit float samples as they arrive on a pipe, kept in fixed blocks so
// that a long stream is never copied to grow a single buffer.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace morfanto::native::spectrum {

class SampleBlocks {
 public:
  // A multiple of 4, so no sample is split between blocks, and the size of a huge page: a 10-minute
  // stream then costs some tens of page faults instead of tens of thousands.
  static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;

  // Room for the next bytes: the rest of the last block, or a new block.
  std::span<std::uint8_t> free_space() {
    if (bytes_ == blocks_.size() * kBlockBytes) blocks_.push_back(new_block());
    const std::size_t used = bytes_ % kBlockBytes;
    return {blocks_.back().get() + used, kBlockBytes - used};
  }
  // Counts `count` bytes written into free_space().
  void commit(std::size_t count) { bytes_ += count; }

  // Whole samples received; a trailing partial sample is left out.
  std::size_t samples() const { return bytes_ / 4; }

  void copy(std::size_t start, std::size_t count, float* out) const {
    std::size_t byte = start * 4;
    std::size_t left = count * 4;
    while (left > 0) {
      const std::size_t offset = byte % kBlockBytes;
      const std::size_t run = std::min(left, kBlockBytes - offset);
      std::memcpy(out, blocks_[byte / kBlockBytes].get() + offset, run);
      if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < run / 4; ++i) {
          out[i] = std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(out[i])));
        }
      }
      out += run / 4;
      byte += run;
      left -= run;
    }
  }

 private:
  struct Free {
    void operator()(std::uint8_t* block) const { std::free(block); }
  };
  using Block = std::unique_ptr<std::uint8_t[], Free>;

  static Block new_block() {
    auto* block = static_cast<std::uint8_t*>(std::aligned_alloc(kBlockBytes, kBlockBytes));
    if (block == nullptr) throw std::bad_alloc();
    // A hint only: without huge pages the block works the same.
    ::madvise(block, kBlockBytes, MADV_HUGEPAGE);
    return Block(block);
  }

  std::vector<Block> blocks_;
  std::size_t bytes_ = 0;
};

}  // namespace morfanto::native::spectrum
