/*
 * Runs a program to completion with standard input from /dev/null and its stdout and stderr
 * written to temporary files. Once the child has been reaped, both files are read back and
 * deleted. The child gets the parent's environment, with the caller's entries replacing any
 * entries of the same name.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace morfanto::test {

namespace {

// mkstemp creates the file, so the spawn can later open it without O_CREAT. Only the file's name
// is kept.
std::string temporary_path() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/morfanto-child-output-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  return pattern;
}

// Reads the whole file in binary mode, then deletes it.
std::string slurp_and_remove(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::remove(path.c_str());
  return text.str();
}

// Names are compared on the text before the first '='. If PATH=/bin is inherited and PATH=/x is
// given, only PATH=/x reaches the child, placed after the inherited entries.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string current = *entry;
    const std::string name = current.substr(0, current.find('='));
    bool replaced = false;
    for (const std::string& e : extra) replaced |= e.substr(0, e.find('=')) == name;
    if (!replaced) merged.push_back(current);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  return merged;
}

// The pointers point into texts, so texts must outlive them and must not be resized. The trailing
// null ends the array, as spawn expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

Finished run(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  const std::string out_path = temporary_path();
  const std::string err_path = temporary_path();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets end of file as soon as it reads its input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_TRUNC,
                                   0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_TRUNC,
                                   0);
  // The strings are copied because the spawn call takes non-const char pointers.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = merged_environment(environment);
  std::vector<char*> arg_pointers = pointers(args);
  std::vector<char*> env_pointers = pointers(env);
  pid_t pid = 0;
  // The "p" variant looks up argv[0] on PATH.
  const int spawned = posix_spawnp(&pid, arg_pointers[0], &actions, nullptr, arg_pointers.data(),
                                   env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  // The wait is retried only when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  Finished finished;
  finished.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  finished.out = slurp_and_remove(out_path);
  finished.err = slurp_and_remove(err_path);
  return finished;
}

}  // namespace morfanto::test
