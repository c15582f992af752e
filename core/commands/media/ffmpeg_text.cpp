// ffmpeg_text: runs ffmpeg and answers with its output followed by the tail of its error stream.
#include "common/text.hpp"
#include "media_commands.hpp"
#include "run_tool.hpp"

namespace morfanto::commands::media {

Command ffmpeg_text_command() {
  return {"ffmpeg_text", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            const procs::RunOutcome outcome =
                run_then_forget(ffmpeg_request(args, FfmpegLog::AsAsked));
            if (!outcome) return outcome.error();
            const auto& success = outcome.value();
            return Json(utf8_lossy(success.output) + success.error_tail);
          }};
}

}  // namespace morfanto::commands::media
