/*
 * Bounds each decoded image before its buffer exists. checked_buffer_size refuses a width × height
 * × bytes_per_pixel product that overflows or passes kMemoryLimit. can_hold refuses a header whose
 * units could not come from the file's available bytes at the stated rate per byte.
 * check_declared_image runs these two in that order, and allocate_image runs it before
 * pixel_buffer, which reserves the memory, advises huge pages on it and only then zeroes it.
 */
#include "imaging/decode/limits.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "imaging/decode/errors.hpp"

namespace morfanto::native::imaging::decode {

namespace {

// Large pixel buffers are fresh memory from the system; faulting them in 4 KiB pages costs
// several percent of a JPEG decoding. Huge pages are asked for before the buffer is first touched.
void prefer_huge_pages(std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  if (size < 2 * kHugePage) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Only whole system pages inside the buffer are advised: begin rounds the start up and end
  // rounds the end down, so a buffer starting 16 bytes into a page is advised from the next page
  // boundary.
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
  // Either overflow counts as over the limit, and so does a product that fits: 100000 × 100000 × 8
  // fits in 64 bits but is 80,000,000,000 bytes.
  if (__builtin_mul_overflow(width, height, &pixels) ||
      __builtin_mul_overflow(pixels, bytes_per_pixel, &bytes) || bytes > kMemoryLimit) {
    return limit_error();
  }
  return static_cast<std::size_t>(bytes);
}

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  std::uint64_t ab = 0;
  std::uint64_t abc = 0;
  if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc)) return UINT64_MAX;
  return abc;
}

bool can_hold(const StoredSize& stored) {
  // A rate of 0 is read as 1, which avoids a division by zero. With 1025 units at 512 per byte,
  // needed is 2 + 1 = 3 bytes.
  const std::uint64_t per_byte = stored.units_per_byte == 0 ? 1 : stored.units_per_byte;
  // The least number of bytes that could store the units, rounded up.
  const std::uint64_t needed = stored.units / per_byte + (stored.units % per_byte != 0 ? 1 : 0);
  return needed <= stored.available;
}

Error too_small_error(ImageFormat format, std::uint32_t width, std::uint32_t height) {
  return decoding_error(format, "the file is too small for an image of " + std::to_string(width) +
                                    "x" + std::to_string(height) + " pixels");
}

Status check_declared_image(ImageFormat format, std::uint32_t width, std::uint32_t height,
                            std::uint64_t bytes_per_pixel, const StoredSize& stored) {
  auto size = checked_buffer_size(width, height, bytes_per_pixel);
  if (!size) return std::move(size).error();
  if (!can_hold(stored)) return too_small_error(format, width, height);
  return Unit{};
}

std::vector<std::uint8_t> pixel_buffer(std::size_t size) {
  std::vector<std::uint8_t> pixels;
  // Reserving first gives the address range for the advice. Resize then writes the zeros, which is
  // the pages' first touch.
  pixels.reserve(size);
  prefer_huge_pages(pixels.data(), size);
  pixels.resize(size);
  return pixels;
}

Result<Image> allocate_image(ImageFormat format, std::uint32_t width, std::uint32_t height,
                             PixelForm form, const StoredSize& stored) {
  Image image;
  image.width = width;
  image.height = height;
  image.form = form;
  // bytes_per_pixel comes from form, so form must be set before the check.
  auto checked = check_declared_image(format, width, height, image.bytes_per_pixel(), stored);
  if (!checked) return std::move(checked).error();
  image.pixels = pixel_buffer(static_cast<std::size_t>(width) * height * image.bytes_per_pixel());
  return image;
}

}  // namespace morfanto::native::imaging::decode
