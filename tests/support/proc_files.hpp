// Reading /proc, where a process may end between the listing and the reading.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace morfanto::test {

// What a file of /proc holds, or what came before a failed read: a process that has ended
// meanwhile gives an empty or short text, never an exception (as a stream would throw).
inline std::string read_proc_file(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// The processes listed in /proc at the moment.
inline std::vector<pid_t> process_ids() {
  std::vector<pid_t> pids;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    pid_t pid = 0;
    const auto [last, failure] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (failure == std::errc() && last == name.data() + name.size()) pids.push_back(pid);
  }
  return pids;
}

struct ProcessStat {
  std::string name;  // the command name, at most 15 bytes
  char state = '?';  // 'Z' for a zombie
  pid_t parent = -1;
};

// The start of /proc/<pid>/stat; a name of "" when the process is gone.
inline ProcessStat process_stat(pid_t pid) {
  const std::string stat = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t open = stat.find('('), close = stat.rfind(')');
  ProcessStat result;
  if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size())
    return result;
  result.name = stat.substr(open + 1, close - open - 1);
  result.state = stat[close + 2];
  const char* parent = stat.data() + close + 4;
  std::from_chars(parent, stat.data() + stat.size(), result.parent);
  return result;
}

// The live children of `parent` whose command name is `name`.
inline std::vector<pid_t> children_named(pid_t parent, const std::string& name) {
  std::vector<pid_t> children;
  for (const pid_t pid : process_ids()) {
    const ProcessStat stat = process_stat(pid);
    if (stat.parent == parent && stat.name == name && stat.state != 'Z') children.push_back(pid);
  }
  return children;
}

}  // namespace morfanto::test
