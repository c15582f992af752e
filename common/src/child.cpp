#include "common/child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/launch.hpp"
#include "common/text.hpp"

namespace morfanto {
namespace {

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// Both ends close on exec, so no other child started meanwhile keeps this pipe open.
int make_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  pipe.read.reset(fds[0]);
  pipe.write.reset(fds[1]);
  return 0;
}

}  // namespace

Result<StartedChild> start_child(const std::string& program, const std::vector<std::string>& args) {
  Pipe output, error;
  if (const int e = make_pipe(output)) return Error(system_error_text(e));
  if (const int e = make_pipe(error)) return Error(system_error_text(e));

  const auto started = launch(ChildSpec{.program = program,
                                        .args = args,
                                        .environment = std::nullopt,
                                        .folder = "",
                                        .output = output.write.get(),
                                        .error = error.write.get()});
  if (started.error != 0) return Error(system_error_text(started.error));
  // The write ends close here: the child holds the only ones left.
  return StartedChild{started.pid, std::move(output.read), std::move(error.read)};
}

Result<int> wait_child(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return Error(system_error_text(errno));
  return status;
}

void end_child(pid_t pid) {
  ::kill(pid, SIGKILL);  // still unreaped, so the number is this child's
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace morfanto
