// Whether ffmpeg left an output unfinished although it ended well.
#pragma once

#include <string_view>

namespace morfanto::procs {

// ffmpeg only logs a failure to finish an output (its trailer, or the last buffered write when
// the file is closed, as on a disk that fills up at the end) and still ends with status 0: such a
// run has not written its file. `error_tail` is the run's error stream, read at level "warning"
// or above.
bool output_left_unfinished(std::string_view error_tail);

}  // namespace morfanto::procs
