// One measured run of a command as whole processes: its wall time and the CPU time of every
// process it started, however deep, from the kernel's accounting of reaped children.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace morfanto::bench {

struct RunSample {
  double wall_seconds = 0;   // from the start until the last copy ended
  double cpu_seconds = 0;    // user + system time of the copies and all their descendants
  int killed_leftovers = 0;  // descendants still running after `linger` and killed
  std::string failure;       // empty when every copy exited with status 0
};

// Starts `copies` copies of `argv` at once (argv[0] looked up on PATH; standard input and output
// on /dev/null; standard error kept only for the failure text) and waits until all have ended.
// The calling process becomes a child subreaper, so processes the copies leave behind are
// reaped here and their CPU time counted: the run returns once they have ended too, or after
// `linger` has passed, when they are killed. Call it with no other children running.
RunSample run_side(const std::vector<std::string>& argv, int copies,
                   std::chrono::milliseconds linger = std::chrono::seconds(30));

}  // namespace morfanto::bench
