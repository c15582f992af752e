// ffmpeg's progress keys on standard output ("-progress pipe:1") turned into seconds done.
#pragma once

#include <optional>
#include <string_view>

#include "dispatch/call.hpp"

namespace morfanto::commands::media {

// Seconds of output done that a trimmed progress line reports: "out_time_us=" or "out_time_ms="
// (both in microseconds in ffmpeg) followed by a number that is not negative. Nothing for any other
// line. May be infinite.
std::optional<double> progress_seconds(std::string_view line);

// The output-line callback of `ffmpeg_run`: sends the seconds on the channel, an infinite value as
// null. A failed send is ignored.
void ffmpeg_progress(Channel& channel, std::string_view line);

}  // namespace morfanto::commands::media
