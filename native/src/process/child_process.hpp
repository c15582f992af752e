// A child process of the native library, with its standard output and error piped, that never
// outlives its owner: the owner waits for it, or ends and reaps it when dropped, and the child
// gets SIGKILL if the application dies first.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "error.hpp"

namespace morfanto::native::process {

class ChildProcess {
 public:
  // Starts `program` (a path, or a bare name looked up on the search path) with `args`. Standard
  // input, the environment and the working folder are the application's own. The error of a child
  // that cannot start is the system's reason.
  //
  // The kernel sends the death signal when the thread that started the child ends, not the
  // process: start the child on a thread that lives until the child is reaped (the owner's own
  // thread, which waits for the child or reaps it when the owner is dropped).
  static Result<ChildProcess> start(const std::string& program,
                                    const std::vector<std::string>& args);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child not yet waited for gets SIGKILL and is reaped.
  ~ChildProcess();

  int output() const { return output_; }
  int error() const { return error_; }

  // Waits for the child to end and returns its wait status (as waitpid gives it).
  Result<int> wait();

 private:
  ChildProcess(pid_t pid, int output, int error) : pid_(pid), output_(output), error_(error) {}
  void close_pipes();

  pid_t pid_ = -1;
  int output_ = -1;
  int error_ = -1;
};

}  // namespace morfanto::native::process
