#include "run_tool.hpp"

namespace morfanto::commands::media {

procs::RunOutcome run_then_forget(const procs::RunRequest& request) {
  procs::RunOutcome outcome = procs::run(request);
  procs::forget(request.id);
  return outcome;
}

procs::RunRequest ffmpeg_request(const Args& args, FfmpegLog log) {
  procs::RunRequest request;
  request.id = args.text("id");
  // A level the call's arguments set themselves comes later and wins; the level tag of each line
  // ("[error] …", "[warning] …") stays, and tells a failure's cause from the warnings around it.
  if (log == FfmpegLog::WarningsAndErrors) request.args = {"-loglevel", "level+warning"};
  for (std::string& arg : args.texts("args")) request.args.push_back(std::move(arg));
  request.program = procs::sidecar("ffmpeg");
  return request;
}

}  // namespace morfanto::commands::media
