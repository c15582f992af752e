// ffmpeg_run: runs ffmpeg with the interface's arguments, reporting seconds done on `onProgress`.
#include <algorithm>

#include "ffmpeg_progress.hpp"
#include "media_commands.hpp"
#include "procs/error_tail.hpp"
#include "procs/message_lines.hpp"
#include "run_tool.hpp"

namespace morfanto::commands::media {

namespace {

// ffmpeg only logs a failure to finish an output (its trailer or its closing write, as on a disk
// that fills up at the end) and still ends with status 0: such a run has not written its file.
bool output_left_unfinished(std::string_view error_tail) {
  const std::vector<procs::MessageLine> lines = procs::message_lines(error_tail);
  return std::any_of(lines.begin(), lines.end(), [](const procs::MessageLine& line) {
    return line.text.starts_with("Error writing trailer of ") ||
           line.text.starts_with("Error closing file ");
  });
}

}  // namespace

Command ffmpeg_run_command() {
  return {"ffmpeg_run", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            procs::RunRequest request = ffmpeg_request(args, FfmpegLog::WarningsAndErrors);
            const std::shared_ptr<Channel> progress = args.channel("onProgress");
            request.on_output_line = [&progress](const std::string& line) {
              ffmpeg_progress(*progress, line);
            };
            const procs::RunOutcome outcome = run_then_forget(request);
            if (!outcome) return outcome.error();
            if (const std::string& tail = outcome.value().error_tail; output_left_unfinished(tail))
              return Error(procs::failure_text(tail, request.program));
            return Json(nullptr);
          }};
}

}  // namespace morfanto::commands::media
