// ffmpeg_run: runs ffmpeg with the interface's arguments, reporting seconds done on `onProgress`.
#include "ffmpeg_progress.hpp"
#include "media_commands.hpp"
#include "procs/error_tail.hpp"
#include "procs/unfinished_output.hpp"
#include "run_tool.hpp"

namespace morfanto::commands::media {

Command ffmpeg_run_command() {
  return {"ffmpeg_run", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            procs::RunRequest request = ffmpeg_request(args, FfmpegLog::WarningsAndErrors);
            const std::shared_ptr<Channel> progress = args.channel("onProgress");
            // The callback holds progress by reference, so it must not run after this command's
            // lambda has returned.
            request.on_output_line = [&progress](const std::string& line) {
              ffmpeg_progress(*progress, line);
            };
            // A failure to run ffmpeg is returned as the command's error unchanged.
            const procs::RunOutcome outcome = run_then_forget(request);
            if (!outcome) return outcome.error();
            // A run that otherwise succeeded still fails when the error tail shows unfinished
            // output. The error message is then built from that tail and the program.
            if (const std::string& tail = outcome.value().error_tail;
                procs::output_left_unfinished(tail))
              return Error(procs::failure_text(tail, request.program));
            return Json(nullptr);
          }};
}

}  // namespace morfanto::commands::media
