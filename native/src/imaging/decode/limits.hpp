// The memory limit on one decoded image, checked before its pixel buffer is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "error.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::decode {

inline constexpr std::uint64_t kMemoryLimit = 512ull * 1024 * 1024;

// width × height × bytes_per_pixel, or the limit error when it overflows or exceeds the limit.
Result<std::size_t> checked_buffer_size(std::uint64_t width, std::uint64_t height,
                                        std::uint64_t bytes_per_pixel);

// A zeroed buffer of `size` bytes, laid out for fast first use when large.
std::vector<std::uint8_t> pixel_buffer(std::size_t size);

// An image of the given size and form with its pixel buffer allocated, within the limit.
Result<Image> allocate_image(std::uint32_t width, std::uint32_t height, PixelForm form);

}  // namespace morfanto::native::imaging::decode
