// ffmpeg_bytes: runs ffmpeg and answers with its standard output as raw bytes (frame grabs).
#include "media_commands.hpp"
#include "run_tool.hpp"

namespace morfanto::commands::media {

Command ffmpeg_bytes_command() {
  return {"ffmpeg_bytes", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            procs::RunOutcome outcome =
                run_then_forget(ffmpeg_request(args, FfmpegLog::WarningsAndErrors));
            if (!outcome) return outcome.error();
            return Bytes(std::move(outcome.value().output));
          }};
}

}  // namespace morfanto::commands::media
