// Where a program is looked for when it is started.
#pragma once

#include <string>
#include <vector>

namespace morfanto {

// The paths to try for `program`, in order, as posix_spawnp looks for it: the program itself when
// it holds a "/", else each folder of `search_path` (a PATH value; null: the system's default)
// joined with it, an empty folder meaning the working folder. None for an empty name.
std::vector<std::string> exec_candidates(const std::string& program, const char* search_path);

}  // namespace morfanto
