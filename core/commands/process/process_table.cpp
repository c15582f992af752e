// Cancellation of a job's child processes.
#include "process_commands.hpp"

namespace morfanto::commands::process {

void add_commands(CommandTable& table) { table.push_back(kill_process_command()); }

}  // namespace morfanto::commands::process
