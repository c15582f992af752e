// GIF decoding with giflib: the first frame on the logical screen.
#pragma once

#include <cstdio>

#include "error.hpp"
#include "imaging/decode/decoder_output.hpp"

namespace morfanto::native::imaging::decode {

// Rgba8 of the logical screen's size; what the first frame does not cover stays transparent.
Result<DecoderOutput> decode_gif(std::FILE* file);

}  // namespace morfanto::native::imaging::decode
