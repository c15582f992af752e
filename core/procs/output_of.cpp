#include "output_of.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/child.hpp"
#include "common/launch.hpp"
#include "common/os_error.hpp"
#include "common/unique_fd.hpp"

namespace morfanto::procs {
namespace {

std::string read_to_end(int fd) {
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a read error ends the reading; what came before is kept
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

Result<std::string> output_of(const std::string& program, const std::vector<std::string>& args) {
  // Both ends close on exec, so that no other child inherits this pipe.
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return os_error(errno);
  UniqueFd read_end(pipe_ends[0]), write_end(pipe_ends[1]);

  const Launched started = launch(ChildSpec{.program = program,
                                            .args = args,
                                            .environment = std::nullopt,
                                            .folder = "",
                                            .output = write_end.get(),
                                            .error = -1});
  if (started.error != 0) return os_error(started.error);
  write_end.reset();  // the child holds the only write end left
  std::string output = read_to_end(read_end.get());
  auto status = wait_child(started.pid);
  if (!status) return std::move(status).error();
  return output;
}

}  // namespace morfanto::procs
