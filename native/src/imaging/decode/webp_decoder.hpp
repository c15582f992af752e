// WebP decoding with libwebp; metadata chunks through libwebpdemux.
#pragma once

#include <cstdio>

#include "common/result.hpp"
#include "imaging/decode/decoder_output.hpp"
#include "imaging/decode/input_file.hpp"

namespace morfanto::native::imaging::decode {

// Rgb8, or Rgba8 when the file has alpha; an animation gives its first frame as Rgba8.
Result<DecoderOutput> decode_webp(const Input& input);

}  // namespace morfanto::native::imaging::decode
