// The transcription command; add_commands (transcribe_table.cpp) puts it in the table.
#pragma once

#include "dispatch/command.hpp"

namespace morfanto::commands::transcribe {

Command transcribe_command();

void add_commands(CommandTable& table);

}  // namespace morfanto::commands::transcribe
