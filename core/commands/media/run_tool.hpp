// The run every media command makes: one program under one job id, the id forgotten afterwards.
#pragma once

#include "dispatch/command.hpp"
#include "procs/procs.hpp"

namespace morfanto::commands::media {

// Runs the request and then forgets its id, whatever the outcome, before anyone looks at it.
procs::RunOutcome run_then_forget(const procs::RunRequest& request);

// An ffmpeg run under the call's `id` with the call's `args`, ffmpeg found beside the executable.
procs::RunRequest ffmpeg_request(const Args& args);

}  // namespace morfanto::commands::media
