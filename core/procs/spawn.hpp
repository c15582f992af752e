// Starts a program with an empty standard input and piped standard output and error; the child
// ends with this process (see launch/launch.hpp).
#pragma once

#include <sys/types.h>

#include <string>
#include <variant>
#include <vector>

#include "unique_fd.hpp"

namespace morfanto::procs {

struct StartedChild {
  pid_t pid;
  UniqueFd output;  // read end of the child's standard output
  UniqueFd error;   // read end of the child's standard error
};

// The child, or the error number that kept it from starting. A bare name is looked up on the
// search path; the environment and working folder are the application's own.
std::variant<StartedChild, int> start_child(const std::string& program,
                                            const std::vector<std::string>& args);

}  // namespace morfanto::procs
