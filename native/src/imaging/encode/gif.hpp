// One-frame GIF89a through giflib.
#pragma once

#include "common/result.hpp"
#include "imaging/encode/sink.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::encoding {

// Writes RGBA8 pixels as one image covering the logical screen, with its own colour table (see
// index_colours) and a graphic control extension: delay 0, disposal 2 (restore to background)
// and the transparent index when there is one. Sides up to 65535.
Status write_gif(const Image& rgba8, Sink& sink);

}  // namespace morfanto::native::imaging::encoding
