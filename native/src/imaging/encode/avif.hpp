// AVIF through libavif with the aom AV1 encoder.
#pragma once

#include "common/result.hpp"
#include "imaging/encode/sink.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::encoding {

// Encodes RGB8 or RGBA8 pixels (colour plus an alpha plane) at speed 6 with the quality of the
// save (1..100), mapped as avif_quality and av1_quantiser_index describe onto libaom's nearest
// quantizer, for the colour and the alpha planes alike.
Status write_avif(const Image& image, int quality, Sink& sink);

}  // namespace morfanto::native::imaging::encoding
