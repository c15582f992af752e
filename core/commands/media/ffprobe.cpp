// ffprobe: the prober's JSON description of one media file, as text.
#include "common/text.hpp"
#include "media_commands.hpp"
#include "run_tool.hpp"

namespace morfanto::commands::media {

Command ffprobe_command() {
  return {"ffprobe", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            const std::string path = args.text("path");
            procs::RunRequest request;
            request.id = "probe-" + path;
            request.program = procs::sidecar("ffprobe");
            request.args = {"-v", "error", "-print_format", "json", "-show_format", "-show_streams",
                            path};
            const procs::RunOutcome outcome = run_then_forget(request);
            if (!outcome) return outcome.error();
            return Json(utf8_lossy(outcome.value().output));
          }};
}

}  // namespace morfanto::commands::media
