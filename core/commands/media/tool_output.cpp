#include "tool_output.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/text.hpp"
#include "common/launch.hpp"
#include "common/unique_fd.hpp"

namespace morfanto::media {
namespace {

std::string read_to_end(int fd) {
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a read error ends the reading; what came before is kept
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

std::variant<std::string, Failure> tool_output(const std::string& program,
                                               const std::vector<std::string>& arguments) {
  // Both ends close on exec, so that no other child inherits this pipe.
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return Failure{system_error_text(errno)};
  UniqueFd read_end(pipe_ends[0]), write_end(pipe_ends[1]);

  // The error stream is not used, so it goes to the null device.
  const auto started = launch(ChildSpec{.program = program,
                                                      .args = arguments,
                                                      .environment = std::nullopt,
                                                      .folder = "",
                                                      .output = write_end.get(),
                                                      .error = -1});
  if (started.error != 0) return Failure{system_error_text(started.error)};
  const pid_t pid = started.pid;

  write_end.reset();  // the child holds the only write end left
  std::string output = read_to_end(read_end.get());
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return Failure{system_error_text(errno)};
  return output;
}

}  // namespace morfanto::media
