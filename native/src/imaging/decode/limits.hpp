// The limits on one decoded image, checked before its pixel buffer is allocated: the memory limit,
// and how much image the file's length can plausibly hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/result.hpp"
#include "imaging/decode/format.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::decode {

// The fuzzing build lowers the limit so that its runs stay small and quick.
#ifdef MORFANTO_DECODE_MEMORY_LIMIT
inline constexpr std::uint64_t kMemoryLimit = MORFANTO_DECODE_MEMORY_LIMIT;
#else
inline constexpr std::uint64_t kMemoryLimit = 512ull * 1024 * 1024;
#endif

// width × height × bytes_per_pixel, or the limit error when it overflows or exceeds the limit.
Result<std::size_t> checked_buffer_size(std::uint64_t width, std::uint64_t height,
                                        std::uint64_t bytes_per_pixel);

// What a header declares against what the file holds: `units` decoded units (pixels or bytes, as
// the format's coding counts them) from `available` stored bytes, each byte giving at most
// `units_per_byte` of them. An uncompressed layout gives exactly one byte per byte.
struct StoredSize {
  std::uint64_t units = 0;
  std::uint64_t units_per_byte = 1;
  std::uint64_t available = 0;
};

// a × b × c, or the largest value when the product does not fit.
std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b, std::uint64_t c = 1);

// Whether the available bytes can hold the declared units.
bool can_hold(const StoredSize& stored);

// The decoder's error for a header that declares more image than the file can hold.
Error too_small_error(ImageFormat format, std::uint32_t width, std::uint32_t height);

// Checks the memory limit, then that the file can hold the image; the first error, if any.
Status check_declared_image(ImageFormat format, std::uint32_t width, std::uint32_t height,
                            std::uint64_t bytes_per_pixel, const StoredSize& stored);

// A zeroed buffer of `size` bytes, laid out for fast first use when large.
std::vector<std::uint8_t> pixel_buffer(std::size_t size);

// An image of the given size and form with its pixel buffer allocated, once
// `check_declared_image` has passed.
Result<Image> allocate_image(ImageFormat format, std::uint32_t width, std::uint32_t height,
                             PixelForm form, const StoredSize& stored);

}  // namespace morfanto::native::imaging::decode
