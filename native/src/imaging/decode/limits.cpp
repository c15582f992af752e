#include "imaging/decode/limits.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace morfanto::native::imaging::decode {

namespace {

// Large pixel buffers are fresh memory from the system; faulting them in 4 KiB pages costs
// several percent of a JPEG decoding. Huge pages are asked for before the buffer is first touched.
void prefer_huge_pages(std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  if (size < 2 * kHugePage) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

Error limit_error() {
  return Error("The image exceeds the memory limit of " + std::to_string(kMemoryLimit) + " bytes");
}

}  // namespace

Result<std::size_t> checked_buffer_size(std::uint64_t width, std::uint64_t height,
                                        std::uint64_t bytes_per_pixel) {
  std::uint64_t pixels = 0;
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(width, height, &pixels) ||
      __builtin_mul_overflow(pixels, bytes_per_pixel, &bytes) || bytes > kMemoryLimit) {
    return limit_error();
  }
  return static_cast<std::size_t>(bytes);
}

std::vector<std::uint8_t> pixel_buffer(std::size_t size) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(size);
  prefer_huge_pages(pixels.data(), size);
  pixels.resize(size);
  return pixels;
}

Result<Image> allocate_image(std::uint32_t width, std::uint32_t height, PixelForm form) {
  Image image;
  image.width = width;
  image.height = height;
  image.form = form;
  auto size = checked_buffer_size(width, height, image.bytes_per_pixel());
  if (!size) return std::move(size).error();
  image.pixels = pixel_buffer(*size);
  return image;
}

}  // namespace morfanto::native::imaging::decode
