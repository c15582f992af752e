// Baseline JPEG: JFIF 1.02, Y/Cb/Cr sampled 1 x 1, the example tables of ITU-T T.81 Annex K
// scaled by the quality, the ICC profile in APP2 segments.
#pragma once

#include <cstdint>
#include <vector>

#include "common/result.hpp"
#include "imaging/encode/sink.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::encoding {

// Encodes RGB8 pixels at quality 1..100; `profile` may be null.
Status write_jpeg(const Image& rgb8, int quality, const std::vector<std::uint8_t>* profile,
                  Sink& sink);

}  // namespace morfanto::native::imaging::encoding
