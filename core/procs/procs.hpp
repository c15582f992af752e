// Child-process runner and job registry: the core's one way to run an outside program for a job.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.hpp"

namespace morfanto::procs {

using JobId = std::string;
using LineCallback = std::function<void(const std::string&)>;

struct RunSuccess {
  std::vector<std::uint8_t> output;  // empty when an output-line callback was given
  std::string error_tail;
  bool output_cut = false;  // the program printed more than the request's output_limit
};

// The run's output, or its one error text for the user.
using RunOutcome = Result<RunSuccess>;

struct RunRequest {
  JobId id;
  std::string program;  // a path, or a bare name looked up on the search path
  std::vector<std::string> args;
  LineCallback on_output_line;    // optional: mode A
  LineCallback on_error_segment;  // optional: mode C (alone) or fed between lines in mode A
  // Without callbacks, the most bytes of output kept (0: all). A program that prints more is
  // killed, and the run succeeds with the first output_limit bytes and `output_cut`.
  std::size_t output_limit = 0;
};

// Runs the program to its end and gives its output, or one error text for the user: "Annullato"
// when the id is cancelled, "Impossibile avviare …" when the program cannot start, else the last
// error lines of a program that ended badly. See run.cpp for the reading modes.
RunOutcome run(const RunRequest& request);

// Marks the id cancelled and SIGKILLs every process registered under it, and the child of every
// run under the id that is still starting one as soon as it has. Every run under the id that has
// passed its cancellation check ends with "Annullato", also after `forget`; a run that starts
// later fails at once until `forget`.
void kill(const JobId& id);

// Drops the id's cancellation mark. Registrations belong to their runs, which always remove them.
void forget(const JobId& id);

bool is_cancelled(const JobId& id);

// Every id that has a registered process right now (used by the exit handler).
std::vector<JobId> running_ids();

// The path under which to start a tool that ships beside the executable.
std::string sidecar(std::string_view name);

// The same lookup in a given folder (empty: the working folder).
std::string sidecar_in(const std::string& folder, std::string_view name);

// The suffix a bundled tool may carry: "-" and the build's target triple.
std::string_view sidecar_suffix();

}  // namespace morfanto::procs
