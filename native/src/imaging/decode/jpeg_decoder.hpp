// JPEG decoding with libjpeg-turbo.
#pragma once

#include <cstdio>

#include "error.hpp"
#include "imaging/decode/decoder_output.hpp"

namespace morfanto::native::imaging::decode {

// Greyscale files give Grey8, every other colour space Rgb8 (CMYK converted).
Result<DecoderOutput> decode_jpeg(std::FILE* file);

}  // namespace morfanto::native::imaging::decode
