// The desktop work behind reveal and open_path.
#pragma once

#include <string>

#include "dispatch/command.hpp"

namespace morfanto::commands::files {

// Selects the file in the desktop's file manager (or opens its folder).
void show_in_file_manager(const std::string& path);
void open_with_default_application(const std::string& path);

// Runs `work` on `path` on a detached thread and answers null at once; a path with a NUL byte, or
// a thread that cannot start, fails at once.
CommandResult start_detached(void (*work)(const std::string&), const std::string& path);

}  // namespace morfanto::commands::files
