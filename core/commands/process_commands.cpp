// Cancellation of a job's child processes.
#include "lib/command.hpp"
#include "procs/procs.hpp"

namespace morfanto {

void add_process_commands(CommandTable& table) {
  table.push_back({"kill_process", RunsOn::Dispatcher, [](const Args& args) -> CommandResult {
                     procs::kill(args.text("id"));
                     return Json(nullptr);
                   }});
}

}  // namespace morfanto
