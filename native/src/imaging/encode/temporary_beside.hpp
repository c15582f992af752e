// Files written under a temporary name beside their final path and renamed over it once complete,
// so that a failed or interrupted write never leaves a truncated file under the chosen name.
#pragma once

#include <string>

#include "common/result.hpp"

namespace morfanto::native::imaging {

// Creates a fresh, empty file in the folder of `path` whose name is hidden and ends with the
// path's own file name, so that its extension names the same format. Returns its path; a failure
// is the system's error.
Result<std::string> create_temporary_beside(const std::string& path);

// Renames the finished temporary file over `path`; a failure is the system's error.
Status move_into_place(const std::string& temporary, const std::string& path);

// Deletes a temporary file that will not be used; a failure is ignored.
void discard_temporary(const std::string& temporary);

}  // namespace morfanto::native::imaging
