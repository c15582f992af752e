// ICO decoding: the directory's largest entry, stored as PNG or as a bitmap.
#pragma once

#include <cstdint>
#include <span>

#include "common/result.hpp"
#include "imaging/decode/decoder_output.hpp"

namespace morfanto::native::imaging::decode {

Result<DecoderOutput> decode_ico(std::span<const std::uint8_t> file);

}  // namespace morfanto::native::imaging::decode
