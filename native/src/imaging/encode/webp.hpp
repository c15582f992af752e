// Lossy WebP through libwebp, encoded completely in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/result.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::encoding {

// The encoded file in libwebp's own buffer, released with WebPFree.
struct WebpRelease {
  void operator()(std::uint8_t* bytes) const;
};
struct EncodedWebp {
  std::unique_ptr<std::uint8_t, WebpRelease> bytes;
  std::size_t size = 0;
};

// Encodes RGBA8 pixels with libwebp's default preset, lossy, at `quality` (1..100), alpha
// compressed. A failure names libwebp's error code.
Result<EncodedWebp> encode_webp(const Image& rgba8, int quality);

}  // namespace morfanto::native::imaging::encoding
