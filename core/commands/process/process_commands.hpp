// The process commands, one per file; add_commands (process_table.cpp) puts them in the table.
#pragma once

#include "dispatch/command.hpp"

namespace morfanto::commands::process {

Command kill_process_command();

void add_commands(CommandTable& table);

}  // namespace morfanto::commands::process
