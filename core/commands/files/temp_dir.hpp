// Fresh temporary folders for work that needs scratch files.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "dispatch/command.hpp"

namespace morfanto::commands::files {

// Creates a new folder (readable by its owner only) in the system's temporary folder, named from
// the prefix, the time in nanoseconds (lower-case hex) and an attempt number, and returns its path.
// Fails with "Impossibile creare una cartella temporanea" after 1000 failed attempts, or at once
// when the prefix holds "/" or "..". The caller removes the folder when its work ends.
Result<std::string> fs_temp_dir(std::string_view prefix);

}  // namespace morfanto::commands::files
