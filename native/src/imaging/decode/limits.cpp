#include "imaging/decode/limits.hpp"

#include <string>

namespace morfanto::native::imaging::decode {

namespace {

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

Result<Image> allocate_image(std::uint32_t width, std::uint32_t height, PixelForm form) {
  Image image;
  image.width = width;
  image.height = height;
  image.form = form;
  auto size = checked_buffer_size(width, height, image.bytes_per_pixel());
  if (!size) return std::move(size).error();
  image.pixels.resize(*size);
  return image;
}

}  // namespace morfanto::native::imaging::decode
