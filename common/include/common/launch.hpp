// Starting a child process that cannot outlive this one: the one way the core and the native
// library start outside programs.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace morfanto {

struct ChildSpec {
  std::string program{};            // a path, or a bare name looked up on the search path
  std::vector<std::string> args{};  // the arguments after the program's name
  // "NAME=value" entries; none: this process's own environment.
  std::optional<std::vector<std::string>> environment{};
  std::string folder{};  // the working folder; empty: this process's own
  int output = -1;       // descriptor that becomes standard output; -1: the null device
  int error = -1;        // descriptor that becomes standard error; -1: the null device
};

struct Launched {
  pid_t pid = -1;  // the child, when `error` is 0
  int error = 0;   // else the error number that kept the program from starting
};

// Starts the program with its standard input on the null device, no blocked signal, SIGPIPE at
// its default, SIGXFSZ ignored (writes past a file-size limit fail with EFBIG) and no descriptor
// of this process but the ones given. The kernel SIGKILLs it when
// this process ends, however it ends, and not before, whichever thread called this. The caller
// waits for the child; a failure to start includes the program's own exec error.
Launched launch(const ChildSpec& spec);

}  // namespace morfanto
