/*
 * Runs the copies of one command and gathers their time. SpawnSetup starts each copy with standard
 * input and output on /dev/null and standard error in its own memory file. run_side reaps every
 * child with wait4, adding the usage reported for each to cpu_seconds. The first copy that does
 * not exit with 0 becomes the failure text, with the tail of that copy's error file. After the
 * copies end, descendants re-parented here are reaped until none remain, and killed once `linger`
 * has passed.
 */
#include "side_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

// Passed to posix_spawnp so each copy inherits this process's environment.
extern char** environ;

namespace morfanto::bench {
namespace {

using Clock = std::chrono::steady_clock;

// For example, tv_sec 2 and tv_usec 500000 give 2.5.
double seconds_of(const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; }
double cpu_of(const rusage& usage) {
  return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

// The last part of what a copy wrote on standard error.
std::string error_tail(int fd) {
  // Only the last 2000 bytes are kept. A size of 5000 reads from offset 3000; a size of 300 reads
  // from 0.
  constexpr off_t keep = 2000;
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size <= 0) return {};
  const off_t from = std::max<off_t>(0, size - keep);
  std::string text(static_cast<std::size_t>(size - from), '\0');
  // pread leaves the file offset alone.
  const ssize_t n = pread(fd, text.data(), text.size(), from);
  // A failed pread, which returns -1, gives an empty tail.
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string how_it_ended(int status) {
  // strsignal names the signal, for example "Terminated" for SIGTERM.
  if (WIFSIGNALED(status)) return std::string("ended by signal ") + strsignal(WTERMSIG(status));
  return "exited with status " + std::to_string(WEXITSTATUS(status));
}

// Processes the copies left behind are re-parented to this one; end those still listed.
int kill_children() {
  // The kernel's list of direct children, read from the task whose id is the process id.
  std::ifstream list("/proc/self/task/" + std::to_string(getpid()) + "/children");
  int killed = 0;
  // Only kills that succeeded are counted.
  for (pid_t pid; list >> pid;) killed += ::kill(pid, SIGKILL) == 0 ? 1 : 0;
  return killed;
}

class SpawnSetup {
 public:
  // Children get an empty signal mask and SIGPIPE at its default, whatever this process has
  // blocked or ignored.
  SpawnSetup() {
    posix_spawnattr_init(&attributes_);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    // Without these flags, the mask and default settings above are not applied.
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  // The attributes are set once and reused for every copy, then destroyed with the setup.
  ~SpawnSetup() { posix_spawnattr_destroy(&attributes_); }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Starts argv with standard error into `error_fd`; 0 or an errno value.
  int spawn(pid_t& pid, const std::vector<std::string>& argv, int error_fd) {
    // The pointers point into `argv`'s strings, which outlive the call; const_cast only matches
    // posix_spawnp's char* parameters.
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
      pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // dup2 gives the child a descriptor 2 without close-on-exec, so its standard error survives
    // exec while the MFD_CLOEXEC original does not.
    posix_spawn_file_actions_adddup2(&actions, error_fd, STDERR_FILENO);
    // posix_spawnp searches PATH and returns an errno value instead of setting errno.
    const int result =
        posix_spawnp(&pid, pointers[0], &actions, &attributes_, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result;
  }

 private:
  posix_spawnattr_t attributes_;
};

// Both fields stay -1 until a copy has been started.
struct Copy {
  pid_t pid = -1;
  int error_fd = -1;
};

}  // namespace

RunSample run_side(const std::vector<std::string>& argv, int copies,
                   std::chrono::milliseconds linger) {
  RunSample sample;
  if (argv.empty()) {
    sample.failure = "no command";
    return sample;
  }
  // Descendants orphaned by a copy come to this process instead of init, so their time counts.
  prctl(PR_SET_CHILD_SUBREAPER, 1);

  SpawnSetup setup;
  std::vector<Copy> running;
  // The clock starts before the first spawn, so starting the copies counts toward wall time.
  const auto start = Clock::now();
  for (int i = 0; i < copies; ++i) {
    Copy copy;
    // Each copy gets its own memory file, and MFD_CLOEXEC keeps it out of every other copy.
    copy.error_fd = memfd_create("bench-pair-stderr", MFD_CLOEXEC);
    // A memfd_create failure reports its errno; otherwise the spawn's result is used.
    const int error = copy.error_fd < 0 ? errno : setup.spawn(copy.pid, argv, copy.error_fd);
    if (error != 0) {
      sample.failure = "cannot start " + argv[0] + ": " + std::strerror(error);
      if (copy.error_fd >= 0) close(copy.error_fd);
      // A start failure stops further starts, but copies already running are still waited for
      // below. Because only an empty failure is overwritten, this message stays.
      break;
    }
    running.push_back(copy);
  }

  // Only copies that were started are counted.
  std::size_t remaining = running.size();
  // wait4(-1) takes any child, whether a copy or a re-parented leftover. Each reaped process's
  // usage is added to the CPU time.
  auto reap = [&](int flags) {
    int status = 0;
    rusage usage{};
    const pid_t pid = wait4(-1, &status, flags, &usage);
    // Returns 0 when WNOHANG finds none finished yet, or -1 on error, so callers can tell these
    // apart.
    if (pid <= 0) return pid;
    sample.cpu_seconds += cpu_of(usage);
    for (Copy& copy : running) {
      if (copy.pid != pid) continue;
      --remaining;
      // Only the first failure is kept. If copies 2 and 3 both exit with 1, the one reaped first
      // is named.
      if ((!WIFEXITED(status) || WEXITSTATUS(status) != 0) && sample.failure.empty()) {
        sample.failure = argv[0] + " " + how_it_ended(status);
        if (const std::string tail = error_tail(copy.error_fd); !tail.empty())
          sample.failure += ":\n" + tail;
      }
    }
    return pid;
  };

  while (remaining > 0) {
    // An interrupted wait is retried; any other error, such as no children left, ends the loop.
    if (reap(0) < 0 && errno != EINTR) break;
  }
  // Wall time stops at the last copy, before any leftovers are waited for.
  sample.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();

  // Whatever the copies left behind is part of their work: wait for it, within reason.
  const auto deadline = Clock::now() + linger;
  // Leftovers are polled without blocking: a reaped one loops at once, ECHILD means none remain,
  // and 0 sleeps 1 ms until the deadline.
  for (;;) {
    const pid_t pid = reap(WNOHANG);
    if (pid > 0) continue;
    if (pid < 0 && errno == ECHILD) break;
    if (Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      // Past the deadline, every listed child is killed and one is reaped with a blocking wait.
      // Later passes catch descendants re-parented meanwhile.
      sample.killed_leftovers += kill_children();
      reap(0);
    }
  }
  // The error files are closed only after all reaping, because failure texts are read from them.
  for (const Copy& copy : running) close(copy.error_fd);
  return sample;
}

}  // namespace morfanto::bench
