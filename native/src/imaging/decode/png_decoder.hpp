// PNG decoding with libpng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "common/result.hpp"
#include "imaging/decode/decoder_output.hpp"
#include "imaging/decode/input_file.hpp"

namespace morfanto::native::imaging::decode {

// Grey, grey with alpha, RGB or RGBA at 8 or 16 bits (palettes and transparency chunks become
// RGB or alpha, low bit depths 8 bits).
Result<DecoderOutput> decode_png(const Input& input);
Result<DecoderOutput> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace morfanto::native::imaging::decode
