// TIFF through libtiff: little-endian, one image, uncompressed.
#pragma once

#include "common/result.hpp"
#include "imaging/encode/output_file.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::encoding {

// Writes RGB or RGBA pixels of 8 or 16 bits, interleaved, without compression or predictor.
Status write_tiff(const Image& image, OutputFile& file);

}  // namespace morfanto::native::imaging::encoding
