// ffmpeg_run: runs ffmpeg with the interface's arguments, reporting seconds done on `onProgress`.
#include "ffmpeg_progress.hpp"
#include "media_commands.hpp"
#include "run_tool.hpp"

namespace morfanto::commands::media {

Command ffmpeg_run_command() {
  return {"ffmpeg_run", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            procs::RunRequest request = ffmpeg_request(args);
            const std::shared_ptr<Channel> progress = args.channel("onProgress");
            request.on_output_line = [&progress](const std::string& line) {
              ffmpeg_progress(*progress, line);
            };
            const procs::RunOutcome outcome = run_then_forget(request);
            if (!outcome) return outcome.error();
            return Json(nullptr);
          }};
}

}  // namespace morfanto::commands::media
