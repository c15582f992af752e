// The job's save: imaging::save into a new file beside the output, put in its place once complete
// (ReplacingOutput), so that a failed job never leaves a truncated picture under the chosen name
// and an existing file there stays as it was.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging {

// Gives the errors imaging::save would give for `output`: the parent folders are made first, an
// unknown format is refused after them, and a file that cannot be made there names `output`.
Status save_replacing(const Image& image, const std::string& output, const std::string& format,
                      std::uint8_t quality, IccProfile profile);

}  // namespace morfanto::native::imaging
