// TIFF decoding with libtiff: the first image of the file.
#pragma once

#include <cstdio>

#include "common/result.hpp"
#include "imaging/decode/decoder_output.hpp"
#include "imaging/decode/input_file.hpp"

namespace morfanto::native::imaging::decode {

// Grey or RGB, with or without alpha, at 8 or 16 bits, and float RGB(A), come as stored; every
// other layout (palette, CMYK, YCbCr, low bit depths…) goes through libtiff's RGBA reader.
Result<DecoderOutput> decode_tiff(const Input& input);

}  // namespace morfanto::native::imaging::decode
