#include "spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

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

struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct Attributes {
  posix_spawnattr_t attributes;
  Attributes() { posix_spawnattr_init(&attributes); }
  ~Attributes() { posix_spawnattr_destroy(&attributes); }
};

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

}  // namespace

std::variant<StartedChild, int> start_child(const std::string& program,
                                            const std::vector<std::string>& args) {
  // An argument cut short at a NUL byte would run a different command.
  if (holds_nul(program)) return EINVAL;
  for (const std::string& arg : args)
    if (holds_nul(arg)) return EINVAL;

  Pipe output, error;
  if (const int e = make_pipe(output)) return e;
  if (const int e = make_pipe(error)) return e;

  FileActions files;
  int rc = posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (rc == 0)
    rc = posix_spawn_file_actions_adddup2(&files.actions, output.write.get(), STDOUT_FILENO);
  if (rc == 0)
    rc = posix_spawn_file_actions_adddup2(&files.actions, error.write.get(), STDERR_FILENO);
  if (rc != 0) return rc;

  // The child starts with no blocked signal and a default SIGPIPE, whatever this process uses.
  Attributes attrs;
  sigset_t none, pipe_signal;
  sigemptyset(&none);
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  rc = posix_spawnattr_setsigmask(&attrs.attributes, &none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attrs.attributes, &pipe_signal);
  if (rc == 0)
    rc =
        posix_spawnattr_setflags(&attrs.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (rc != 0) return rc;

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  rc = ::posix_spawnp(&pid, program.c_str(), &files.actions, &attrs.attributes, argv.data(),
                      environ);
  if (rc != 0) return rc;
  return StartedChild{pid, std::move(output.read), std::move(error.read)};
}

}  // namespace morfanto::procs
