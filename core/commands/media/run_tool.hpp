// The run every media command makes: one program under one job id, the id forgotten afterwards.
#pragma once

#include "dispatch/command.hpp"
#include "procs/procs.hpp"

namespace morfanto::commands::media {

// Runs the request and then forgets its id, whatever the outcome, before anyone looks at it.
procs::RunOutcome run_then_forget(const procs::RunRequest& request);

// How much ffmpeg writes to its error stream: all it would, for a caller that reads it, or only
// warnings and errors, each tagged with its level, so that a failure's text ends with the error
// rather than with an encoder's summary, the closing statistics or a warning.
enum class FfmpegLog { AsAsked, WarningsAndErrors };

// An ffmpeg run under the call's `id` with the call's `args`, ffmpeg found beside the executable.
procs::RunRequest ffmpeg_request(const Args& args, FfmpegLog log);

}  // namespace morfanto::commands::media
