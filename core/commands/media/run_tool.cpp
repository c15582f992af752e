#include "run_tool.hpp"

namespace morfanto::media {

procs::RunOutcome run_then_forget(const procs::RunRequest& request) {
  procs::RunOutcome outcome = procs::run(request);
  procs::forget(request.id);
  return outcome;
}

}  // namespace morfanto::media
