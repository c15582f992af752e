// Runs a piece of work in a forked child and measures how far the child's resident memory rose
// while it ran. Memory is counted by the kernel, so the figure is the same on a busy machine;
// the time is only reported, never a pass/fail criterion.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace morfanto::test {

struct MeasuredRun {
  bool finished = false;  // the child ran the work to its end and exited normally
  std::string report;     // what the work returned
  long peak_growth_kib = -1;
  double seconds = 0;
};

namespace peak_memory_detail {

// A "Vm…:" line of /proc/self/status, in KiB; -1 when missing.
inline long status_kib(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
  }
  return -1;
}

inline void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace peak_memory_detail

// The child starts with its peak set to what it holds at the fork, so the growth is the work's.
inline MeasuredRun run_measuring_memory(const std::function<std::string()>& work) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    close(pipe_ends[0]);
    const long before = peak_memory_detail::status_kib("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const std::string report = work();
    const long long microseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count();
    const long peak = peak_memory_detail::status_kib("VmHWM:");
    peak_memory_detail::write_all(pipe_ends[1], std::to_string(peak - before) + "\n" +
                                                    std::to_string(microseconds) + "\n" + report);
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);

  MeasuredRun run;
  const auto first = output.find('\n');
  const auto second = first == std::string::npos ? first : output.find('\n', first + 1);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || second == std::string::npos) return run;
  run.finished = true;
  run.peak_growth_kib = std::stol(output.substr(0, first));
  run.seconds = static_cast<double>(std::stoll(output.substr(first + 1, second - first - 1))) / 1e6;
  run.report = output.substr(second + 1);
  return run;
}

}  // namespace morfanto::test
