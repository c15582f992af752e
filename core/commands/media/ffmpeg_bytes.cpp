// ffmpeg_bytes: runs ffmpeg and answers with its standard output as raw bytes (frame grabs).
#include "media_commands.hpp"
#include "run_tool.hpp"

namespace morfanto::commands::media {

Command ffmpeg_bytes_command() {
  return {"ffmpeg_bytes", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            procs::RunOutcome outcome = run_then_forget(ffmpeg_request(args));
            if (const auto* failure = std::get_if<procs::RunFailure>(&outcome))
              return failure_of(*failure);
            return Bytes(std::move(std::get<procs::RunSuccess>(outcome).output));
          }};
}

}  // namespace morfanto::commands::media
