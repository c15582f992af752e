// GIF decoding with giflib: the first frame on the logical screen.
#pragma once

#include <cstdio>

#include "common/result.hpp"
#include "imaging/decode/decoder_output.hpp"
#include "imaging/decode/input_file.hpp"

namespace morfanto::native::imaging::decode {

// Rgba8 of the logical screen's size; what the first frame does not cover stays transparent.
Result<DecoderOutput> decode_gif(const Input& input);

}  // namespace morfanto::native::imaging::decode
