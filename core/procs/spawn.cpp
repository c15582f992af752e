#include "spawn.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "launch/launch.hpp"

namespace morfanto::procs {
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

std::variant<StartedChild, int> start_child(const std::string& program,
                                            const std::vector<std::string>& args) {
  Pipe output, error;
  if (const int e = make_pipe(output)) return e;
  if (const int e = make_pipe(error)) return e;

  const auto started = launch(ChildSpec{.program = program,
                                        .args = args,
                                        .environment = std::nullopt,
                                        .folder = "",
                                        .output = output.write.get(),
                                        .error = error.write.get()});
  if (started.error != 0) return started.error;
  // The write ends close here: the child holds the only ones left.
  return StartedChild{started.pid, std::move(output.read), std::move(error.read)};
}

}  // namespace morfanto::procs
