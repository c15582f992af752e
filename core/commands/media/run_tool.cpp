#include "run_tool.hpp"

namespace morfanto::commands::media {

procs::RunOutcome run_then_forget(const procs::RunRequest& request) {
  procs::RunOutcome outcome = procs::run(request);
  procs::forget(request.id);
  return outcome;
}

procs::RunRequest ffmpeg_request(const Args& args) {
  procs::RunRequest request;
  request.id = args.text("id");
  request.args = args.texts("args");
  request.program = procs::sidecar("ffmpeg");
  return request;
}

}  // namespace morfanto::commands::media
