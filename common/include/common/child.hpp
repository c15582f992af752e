// Starting a program with an empty standard input and piped standard output and error, and waiting
// for it; the child ends with this process (see launch.hpp).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "common/result.hpp"
#include "common/unique_fd.hpp"

namespace morfanto {

struct StartedChild {
  pid_t pid;
  UniqueFd output;  // read end of the child's standard output
  UniqueFd error;   // read end of the child's standard error
};

// The child, or the system's reason why it could not start. A bare name is looked up on the
// search path; the environment and working folder are the application's own.
Result<StartedChild> start_child(const std::string& program, const std::vector<std::string>& args);

// Waits for the child to end, reaps it and gives its wait status (as waitpid gives it).
Result<int> wait_child(pid_t pid);

// Kills a child that is not waited for any more, and reaps it.
void end_child(pid_t pid);

}  // namespace morfanto
