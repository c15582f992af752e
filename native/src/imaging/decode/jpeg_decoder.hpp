// JPEG decoding with libjpeg-turbo.
#pragma once

#include <cstdio>

#include "common/result.hpp"
#include "imaging/decode/decoder_output.hpp"
#include "imaging/decode/input_file.hpp"

namespace morfanto::native::imaging::decode {

// Greyscale files give Grey8, every other colour space Rgb8 (CMYK converted).
Result<DecoderOutput> decode_jpeg(const Input& input);

}  // namespace morfanto::native::imaging::decode
