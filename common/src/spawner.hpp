// The thread that forks every child.
#pragma once

#include "exec_plan.hpp"

namespace morfanto {

// Carries out `fork_and_exec` on one thread that lives as long as the process and blocks every
// signal. The kernel's parent-death signal follows the thread that forked, not the process: a
// child forked by a thread that ends (the blocking pool lets idle threads go) would be killed with
// that thread. Returns what `fork_and_exec` returns, or the error number that kept the thread
// from being created.
Launched fork_on_spawner_thread(const ExecPlan& plan);

}  // namespace morfanto
