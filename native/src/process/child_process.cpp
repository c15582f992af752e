// fork and exec rather than posix_spawn: only a forked child can ask for a death signal
// (PR_SET_PDEATHSIG) before it runs the program. Between fork and exec the child calls only
// async-signal-safe functions on data prepared before the fork.
#include "process/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "text.hpp"

extern char** environ;

namespace morfanto::native::process {
namespace {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Both ends close on exec, so no other child started meanwhile keeps a pipe open.
int make_pipe(Fd& read_end, Fd& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  read_end = Fd(fds[0]);
  write_end = Fd(fds[1]);
  return 0;
}

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

// The paths exec tries, in order: the program itself when it names a folder, else each folder of
// the search path joined with the name (as execvp does).
std::vector<std::string> candidates(const std::string& program) {
  if (program.find('/') != std::string::npos) return {program};
  const char* search = std::getenv("PATH");
  const std::string path = search != nullptr ? search : "/usr/local/bin:/usr/bin:/bin";
  std::vector<std::string> found;
  std::string_view rest = path;
  for (;;) {
    const std::size_t end = rest.find(':');
    const std::string_view folder = rest.substr(0, end);
    std::string candidate(folder.empty() ? std::string_view(".") : folder);
    candidate.append(1, '/').append(program);
    found.push_back(std::move(candidate));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return found;
}

[[noreturn]] void run_child(const std::vector<std::string>& paths, char* const* argv, pid_t parent,
                            int output, int error, int report) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before the death signal was asked for.
  if (::getppid() != parent) ::_exit(127);
  // The program starts with no blocked signal and a default SIGPIPE, whatever this process uses.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &default_action, nullptr);
  if (::dup2(output, STDOUT_FILENO) < 0 || ::dup2(error, STDERR_FILENO) < 0) {
    const int failure = errno;
    (void)!::write(report, &failure, sizeof failure);
    ::_exit(127);
  }
  int failure = ENOENT;
  for (const std::string& path : paths) {
    ::execve(path.c_str(), argv, environ);
    // As execvp: a program found but not runnable is reported over one not found elsewhere.
    if (errno != ENOENT && errno != ENOTDIR) failure = errno;
  }
  (void)!::write(report, &failure, sizeof failure);
  ::_exit(127);
}

}  // namespace

Result<ChildProcess> ChildProcess::start(const std::string& program,
                                         const std::vector<std::string>& args) {
  // An argument cut short at a NUL byte would run a different command.
  if (holds_nul(program)) return Error(system_error_text(EINVAL));
  for (const std::string& arg : args)
    if (holds_nul(arg)) return Error(system_error_text(EINVAL));

  const std::vector<std::string> paths = candidates(program);
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  Fd output_read, output_write, error_read, error_write, report_read, report_write;
  for (auto [read_end, write_end] :
       {std::pair{&output_read, &output_write}, std::pair{&error_read, &error_write},
        std::pair{&report_read, &report_write}}) {
    if (const int failure = make_pipe(*read_end, *write_end)) {
      return Error(system_error_text(failure));
    }
  }
  // A larger pipe lets the child write in bigger steps (ignored where the system refuses).
  ::fcntl(output_write.get(), F_SETPIPE_SZ, 1 << 20);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return Error(system_error_text(errno));
  if (pid == 0) {
    run_child(paths, argv.data(), parent, output_write.get(), error_write.get(),
              report_write.get());
  }
  output_write.reset();
  error_write.reset();
  report_write.reset();

  // The report pipe closes at a successful exec; otherwise it carries the error number.
  int failure = 0;
  ssize_t got;
  do {
    got = ::read(report_read.get(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got == sizeof failure) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return Error(system_error_text(failure));
  }
  return ChildProcess(pid, output_read.release(), error_read.release());
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::exchange(other.output_, -1)),
      error_(std::exchange(other.error_, -1)) {}

ChildProcess::~ChildProcess() {
  close_pipes();
  if (pid_ > 0) {
    // Still unreaped, so the number is this child's.
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

void ChildProcess::close_pipes() {
  if (output_ >= 0) ::close(output_);
  if (error_ >= 0) ::close(error_);
  output_ = error_ = -1;
}

Result<int> ChildProcess::wait() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno == EINTR) continue;
    // Not this process's child any more: nothing is left to end.
    const int failure = errno;
    pid_ = -1;
    return Error(system_error_text(failure));
  }
  pid_ = -1;
  close_pipes();
  return status;
}

}  // namespace morfanto::native::process
