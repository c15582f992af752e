// The prober's JSON description of one media file, bounded in size.
#pragma once

#include <cstddef>
#include <string>

#include "common/result.hpp"

namespace morfanto::commands::media {

// Far beyond the description of any real file (a stream takes about 1.5 KiB), yet a file whose
// tags hold megabytes (each control byte becomes six characters of JSON) stops well before the
// memory and the seconds its whole description would cost.
inline constexpr std::size_t kDescriptionLimit = std::size_t{8} << 20;

// ffprobe's description of the file (format and streams) as lossy text. When it runs past `limit`
// bytes, ffprobe is stopped and asked again for only what the interface reads: first with the tags
// it shows, then without any tags; a description past the limit even then is refused with an
// Italian text naming the file. Runs under the id "probe-" + path.
Result<std::string> media_description(const std::string& path,
                                      std::size_t limit = kDescriptionLimit);

}  // namespace morfanto::commands::media
