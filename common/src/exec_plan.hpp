// What a forked child needs to become the program, all of it prepared before the fork.
#pragma once

#include <sys/types.h>

#include <span>

#include "common/launch.hpp"

namespace morfanto {

struct ExecPlan {
  std::span<const char* const> candidates;  // paths to try in order; none: ENOENT
  char* const* argv;
  char* const* envp;
  const char* folder;  // null: the working folder stays
  int stdio[3];        // descriptors (all above 2) that become standard input, output and error
  pid_t parent;        // this process, for the child's check that it still has its parent
};

// Forks a child that carries out the plan. Returns once the child has started the program, or
// with the error number of the step that failed (the child is then reaped). Between
// the fork and the exec the child only makes system calls: in a threaded process it may not
// take a lock or allocate.
Launched fork_and_exec(const ExecPlan& plan);

}  // namespace morfanto
