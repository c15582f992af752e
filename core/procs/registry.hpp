// The process-wide record of running children by job, used by the runner itself.
#pragma once

#include <sys/types.h>

#include "procs.hpp"

namespace morfanto::procs {

// Records a started child under its job. Runs under one id at once each keep their own entry.
void register_process(const JobId& id, pid_t pid);

// Removes this child's entry only. Call it after the child has ended and before it is reaped, so
// that no signal can reach another process given the same number.
void unregister_process(const JobId& id, pid_t pid);

}  // namespace morfanto::procs
