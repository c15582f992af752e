// test_encoder: whether one ffmpeg video encoder works here, by encoding three black frames.
#include "media_commands.hpp"
#include "run_tool.hpp"

namespace morfanto::commands::media {

Command test_encoder_command() {
  return {"test_encoder", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            const std::string name = args.text("name");
            procs::RunRequest request;
            request.id = "enc-" + name;
            request.program = procs::sidecar("ffmpeg");
            // The lavfi source draws a 256x256 black clip of 0.2 s. Three of its frames go through
            // the named encoder into the null muxer at "-", so no file is written.
            request.args = {
                "-hide_banner", "-v", "error", "-f", "lavfi", "-i",   "color=black:s=256x256:d=0.2",
                "-frames:v",    "3",  "-c:v",  name, "-f",    "null", "-"};
            const procs::RunOutcome outcome = run_then_forget(request);
            // The answer is only whether the run succeeded; ffmpeg's error text is dropped, and
            // any failed outcome answers false.
            return Json(outcome.ok());
          }};
}

}  // namespace morfanto::commands::media
