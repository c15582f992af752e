// The core's entry points for a shell: command calls in, run-loop events in.
#pragma once

#include <vector>

#include "call.hpp"

namespace morfanto {

// Takes a call if a command has exactly its name, and then answers it exactly once (inline commands
// before returning). Returns false, leaving the call unanswered, when no command has the name.
bool dispatch_command(CommandCall call);

struct Command;
// The same, against a given command table.
bool dispatch_command_in(const std::vector<Command>& table, CommandCall call);

enum class RunEvent { Exit, Other };

// On the exit event, kills every child process still registered by the process runner.
void on_exit(RunEvent event);

}  // namespace morfanto
