// Running a program outside the job registry and taking everything it prints.
#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"

namespace morfanto::procs {

// Runs the program (a path, or a bare name looked up on the search path) with an empty standard
// input, waits for it and returns its standard output; its error stream goes to the null device
// and its exit status is not looked at. The process is not registered and cannot be cancelled;
// like every child, it ends with the application. Fails with the system error text when it cannot
// be started or waited for.
Result<std::string> output_of(const std::string& program, const std::vector<std::string>& args);

}  // namespace morfanto::procs
