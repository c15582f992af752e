// The process-wide record of running children by job, used by the runner itself.
#pragma once

#include <sys/types.h>

#include "procs.hpp"

namespace morfanto::procs {

// One run's place in RUNNING, from before its cancellation check until its child has ended. Runs
// under one id at once each have their own entry. A kill of the id marks every entry under it,
// so each of those runs ends with "Annullato" even when the caller of another run under the id
// has forgotten it meanwhile.
class RunEntry {
 public:
  // Enters RUNNING with no process yet.
  explicit RunEntry(const JobId& id);
  // Leaves RUNNING if `leave` has not.
  ~RunEntry();
  RunEntry(const RunEntry&) = delete;
  RunEntry& operator=(const RunEntry&) = delete;

  // The run's child: from now on a kill of the id signals it. A child whose run a kill has
  // reached already is killed at once.
  void attach(pid_t pid);

  // Leaves RUNNING and tells whether a kill of the id reached this run while it was there. Call
  // it after the child has ended and before it is reaped, so that no signal can reach another
  // process given the same number.
  bool leave();

  // Guarded by the registry's lock.
  struct State {
    pid_t pid = 0;  // 0 until the child is attached
    bool killed = false;
  };

 private:
  JobId id_;
  State state_;
  bool entered_ = true;
};

}  // namespace morfanto::procs
