// BMP decoding, written directly: every Windows and OS/2 1.x bitmap layout (1, 4, 8, 16, 24 and
// 32 bits, RLE4, RLE8 and bit fields).
#pragma once

#include <cstdint>
#include <span>

#include "common/result.hpp"
#include "imaging/decode/decoder_output.hpp"

namespace morfanto::native::imaging::decode {

// A whole .bmp file. Rgba8 when bit fields give an alpha channel, else Rgb8.
Result<DecoderOutput> decode_bmp(std::span<const std::uint8_t> file);

// A bitmap inside an icon: no file header, a header height that counts the AND mask as well,
// transparency from the alpha byte (32 bits) or the AND mask. Always Rgba8.
Result<DecoderOutput> decode_icon_bitmap(std::span<const std::uint8_t> bitmap);

}  // namespace morfanto::native::imaging::decode
