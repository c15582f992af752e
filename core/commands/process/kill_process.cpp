// kill_process: cancels a job, ending every child process it runs.
#include "process_commands.hpp"
#include "procs/procs.hpp"

namespace morfanto::commands::process {

Command kill_process_command() {
  return {"kill_process", RunsOn::Dispatcher, [](const Args& args) -> CommandResult {
            procs::kill(args.text("id"));
            return Json(nullptr);
          }};
}

}  // namespace morfanto::commands::process
