#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "above_stdio.hpp"
#include "common/unique_fd.hpp"
#include "exec_plan.hpp"

namespace morfanto {
namespace {

// The errors after which posix_spawnp goes on to the next folder of the search path: the
// program is not there, or not one this user may run.
bool try_next_folder(int error) {
  switch (error) {
    case EACCES:
    case ENOENT:
    case ESTALE:
    case ENOTDIR:
    case ENODEV:
    case ETIMEDOUT:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void report_and_exit(int report, int error) {
  while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

// Handlers of this process must not run in the child before the exec replaces them; SIGPIPE is
// ignored here and must be at its default in the program. SIGXFSZ is ignored in the program, as in
// this process, whoever started it: past a file-size limit its writes fail with EFBIG, which it
// reports ("File too large") as it reports a full disk, rather than being killed halfway.
void reset_signals() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction ignore = default_action;
  ignore.sa_handler = SIG_IGN;
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current {};
    if (signal == SIGKILL || signal == SIGSTOP || ::sigaction(signal, nullptr, &current) != 0)
      continue;
    const bool handled = current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
    if (signal == SIGXFSZ)
      ::sigaction(signal, &ignore, nullptr);
    else if (handled || signal == SIGPIPE)
      ::sigaction(signal, &default_action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void become_program(const ExecPlan& plan, int report) {
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) report_and_exit(report, errno);
  // The parent may have died before the line above: the child has been given to another process
  // then, and nobody is left to wait for it.
  if (::getppid() != plan.parent) ::_exit(127);
  // Every source is above 2, so no dup2 overwrites a source still to be used; dup2 clears
  // close-on-exec on the copy only.
  for (int target = 0; target < 3; ++target)
    if (::dup2(plan.stdio[target], target) < 0) report_and_exit(report, errno);
  if (plan.folder != nullptr && ::chdir(plan.folder) != 0) report_and_exit(report, errno);
  reset_signals();

  int error = ENOENT;
  bool denied = false;
  for (const char* path : plan.candidates) {
    ::execve(path, plan.argv, plan.envp);
    error = errno;
    if (!try_next_folder(error)) report_and_exit(report, error);
    if (error == EACCES) denied = true;
  }
  report_and_exit(report, denied ? EACCES : error);
}

}  // namespace

Launched fork_and_exec(const ExecPlan& plan) {
  // The child writes its error number here; a successful exec closes the pipe with no byte.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return Launched{.error = errno};
  UniqueFd read_end(ends[0]), write_end(ends[1]), write_copy;
  const int report = above_stdio(write_end.get(), write_copy);
  if (report < 0) return Launched{.error = errno};

  // _Fork runs no fork handlers: libraries of a graphical process may register handlers that
  // take locks, and the child only needs system calls until its exec.
  const pid_t pid = ::_Fork();
  if (pid < 0) return Launched{.error = errno};
  if (pid == 0) become_program(plan, report);
  write_end.reset();
  write_copy.reset();

  int error = 0;
  ssize_t got;
  while ((got = ::read(read_end.get(), &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (got != static_cast<ssize_t>(sizeof error)) return Launched{.pid = pid};
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return Launched{.error = error};
}

}  // namespace morfanto
