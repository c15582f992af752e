// Starting a program outside the process registry and taking everything it prints.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "lib/command.hpp"

namespace morfanto::media {

// Runs the program (a path, or a bare name looked up on the search path) with an empty standard
// input, waits for it and returns its standard output; its error stream and exit status are not
// looked at. The process is not registered and cannot be cancelled; like every child, it ends
// with the application. Fails with the system error text when it cannot be started or waited for.
std::variant<std::string, Failure> tool_output(const std::string& program,
                                               const std::vector<std::string>& arguments);

}  // namespace morfanto::media
