// Runs a program as a child process and collects what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

namespace morfanto::test {

struct Finished {
  int exit_status = -1;  // -1 when the child ended by a signal
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] looked up on PATH) with the current environment plus `environment`
// ("NAME=value" entries, replacing earlier values) and standard input from /dev/null.
Finished run(const std::vector<std::string>& argv,
             const std::vector<std::string>& environment = {});

}  // namespace morfanto::test
