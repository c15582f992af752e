// Uncompressed 24-bit BMP (BITMAPINFOHEADER, rows bottom-up, each padded to 4 bytes).
#pragma once

#include "common/result.hpp"
#include "imaging/encode/sink.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::encoding {

Status write_bmp(const Image& rgb8, Sink& sink);

}  // namespace morfanto::native::imaging::encoding
