// Pixel buffers: checked sizes and conversions between pixel forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/result.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging {

// Bytes of a width × height buffer in the form, or none when the count overflows.
std::optional<std::size_t> pixel_bytes(std::uint32_t width, std::uint32_t height, PixelForm form);

// The largest pixel buffer made here: a decoded image within the decoding limit converted to the
// widest form asked of it (8-bit grey to 16-bit RGB, six times the bytes).
inline constexpr std::uint64_t kMaxImageBytes = 6ull * 512 * 1024 * 1024;

// A zero-filled image; an error when its size overflows or exceeds kMaxImageBytes (checked before
// asking for memory: a sanitizer's allocator aborts on a huge request instead of failing it), or
// when the memory cannot be had.
Result<Image> new_image(std::uint32_t width, std::uint32_t height, PixelForm form);

// An error unless the buffer holds exactly width × height pixels of the image's form.
Status check_pixels(const Image& image);

// The nearest integer to `value`, halves away from zero, held to [low, high]; NaN gives `low`.
std::int64_t round_to_range(double value, std::int64_t low, std::int64_t high);

// Conversions: grey is copied to R, G and B; a missing alpha is opaque; 16-bit samples become
// 8-bit by rounding v / 257, 8-bit ones 16-bit by v × 257; float samples are held to 0..1 and
// scaled, rounding halves away from zero (NaN gives 0).
Result<Image> to_rgba8(const Image& image);
// Alpha is dropped, not composited.
Result<Image> to_rgb8(const Image& image);
// Alpha is dropped, not composited.
Result<Image> to_rgb16(const Image& image);

}  // namespace morfanto::native::imaging
