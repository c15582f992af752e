// The error texts that programs print as the reason of a failure. ffmpeg and the other tools print
// the system's texts in the C locale (English), whatever the user's locale is.
#pragma once

#include <string_view>

namespace morfanto::procs {

// Whether the line names a system error that a user can act on (a full disk, a file-size limit, a
// missing file or right, a read-only disk), in English or in this process's locale. ffmpeg's
// generic error -1 prints as "Operation not permitted" and "Invalid argument" stands for any
// refused value: neither names a cause.
bool names_system_cause(std::string_view line);

// Whether the line ends with ": " and an error text of the system (in English) or of ffmpeg's
// libraries: the report that a step failed, whose reason is an error code passed up from below.
bool ends_with_error_text(std::string_view line);

}  // namespace morfanto::procs
