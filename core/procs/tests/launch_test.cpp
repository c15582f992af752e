// Starting children: streams, environment, folder, search path, and a child's life bound to this
// process rather than to the thread that started it.
#include "common/launch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/search_path.hpp"
#include "common/unique_fd.hpp"
#include "procs/tests/run_helpers.hpp"
#include "temporary_folder.hpp"

namespace morfanto::test {

using namespace procs;
namespace {

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Pipe make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

std::string read_to_end(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// How the child ended: its exit status, or 128 + the signal that ended it.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a shell script with standard output (and error, when `both`) on a pipe; returns what it
// printed and how it ended.
struct Printed {
  std::string text;
  int status = -1;
};

Printed print(const std::string& script, ChildSpec spec = {}) {
  Pipe output = make_pipe();
  spec.program = "/bin/sh";
  spec.args = {"-c", script};
  spec.output = output.write.get();
  const auto started = launch(spec);
  output.write.reset();
  if (started.error != 0) return Printed{"", -started.error};
  const std::string text = read_to_end(output.read.get());
  return Printed{text, wait_for(started.pid)};
}

TEST(LaunchTest, AChildOutlivesTheThreadThatStartedIt) {
  const test::TemporaryFolder folder("morfanto-launch-");
  const std::string fifo = folder.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open both ways here, the FIFO lets the child open it at once and then read from it.
  const UniqueFd feed(::open(fifo.c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_GE(feed.get(), 0);
  Pipe output = make_pipe();

  pid_t child = -1;
  pid_t starter = 0;
  std::thread([&] {
    starter = ::gettid();
    const auto started =
        launch(ChildSpec{.program = "/bin/sh",
                         .args = {"-c", "read line < \"$1\"; echo \"$line\"", "sh", fifo},
                         .output = output.write.get()});
    if (started.error == 0) child = started.pid;
  }).join();
  ASSERT_GT(child, 0);
  output.write.reset();

  // Once its task has left /proc, the thread's end has been carried out by the kernel too, and a
  // child bound to it would have been sent SIGKILL by then.
  const std::string task = "/proc/self/task/" + std::to_string(starter);
  ASSERT_TRUE(eventually([&] { return !std::filesystem::exists(task); }));

  ASSERT_EQ(::write(feed.get(), "vivo\n", 5), 5);
  EXPECT_EQ(read_to_end(output.read.get()), "vivo\n");
  EXPECT_EQ(wait_for(child), 0);
}

TEST(LaunchTest, StreamsGivenAsDescriptorsBelowThreeReachTheChild) {
  // Standard input of this process becomes the pipe for a moment, so the child is given fd 0 as
  // its output and error, while its own fd 0 must become the null device.
  Pipe output = make_pipe();
  const UniqueFd saved_input(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3));
  ASSERT_GE(saved_input.get(), 0);
  ASSERT_EQ(::dup2(output.write.get(), STDIN_FILENO), STDIN_FILENO);
  output.write.reset();
  const auto started =
      launch(ChildSpec{.program = "/bin/sh",
                       .args = {"-c", "echo out; echo err >&2; readlink /proc/self/fd/0"},
                       .output = STDIN_FILENO,
                       .error = STDIN_FILENO});
  ASSERT_EQ(::dup2(saved_input.get(), STDIN_FILENO), STDIN_FILENO);  // drops the pipe's write end
  ASSERT_EQ(started.error, 0);

  EXPECT_EQ(read_to_end(output.read.get()), "out\nerr\n/dev/null\n");
  EXPECT_EQ(wait_for(started.pid), 0);
}

TEST(LaunchTest, AGivenEnvironmentAndFolderReplaceThisProcesssOwn) {
  const test::TemporaryFolder folder("morfanto-launch-");
  ASSERT_EQ(::setenv("MORFANTO_LAUNCH_OWN", "di questo processo", 1), 0);
  const Printed printed = print(
      "pwd -P; printf '%s|%s\\n' \"$MORFANTO_LAUNCH_GIVEN\" \"${MORFANTO_LAUNCH_OWN-nessuna}\"",
      ChildSpec{.environment = std::vector<std::string>{"MORFANTO_LAUNCH_GIVEN=data"},
                .folder = folder.path().string()});
  ::unsetenv("MORFANTO_LAUNCH_OWN");
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.text, std::filesystem::canonical(folder.path()).string() + "\ndata|nessuna\n");

  EXPECT_EQ(print("pwd", ChildSpec{.folder = folder.file("manca")}).status, -ENOENT);
}

TEST(LaunchTest, SearchPathCandidatesFollowPosixSpawnp) {
  const struct {
    std::string program;
    const char* path;
    std::vector<std::string> expected;
  } cases[] = {
      {"ffmpeg", "/a:/b/c", {"/a/ffmpeg", "/b/c/ffmpeg"}},
      {"ffmpeg", ":/a:", {"ffmpeg", "/a/ffmpeg", "ffmpeg"}},  // empty folder: the working folder
      {"ffmpeg", "", {"ffmpeg"}},
      {"ffmpeg", nullptr, {"/bin/ffmpeg", "/usr/bin/ffmpeg"}},
      {"./tools/ffmpeg", "/a", {"./tools/ffmpeg"}},
      {"/usr/bin/ffmpeg", "/a", {"/usr/bin/ffmpeg"}},
      {"", "/a", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " in " + (c.path ? c.path : "(no PATH)"));
    EXPECT_EQ(exec_candidates(c.program, c.path), c.expected);
  }
}

TEST(LaunchTest, ABareNameIsTheFirstRunnableOneOnThePath) {
  const test::TemporaryFolder folder("morfanto-launch-");
  const std::filesystem::path locked = folder.path() / "locked", open = folder.path() / "open";
  for (const auto& [dir, mode] : {std::pair{locked, 0644}, std::pair{open, 0755}}) {
    std::filesystem::create_directory(dir);
    const std::string tool = (dir / "morfanto-prova").string();
    const UniqueFd file(::open(tool.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode));
    const std::string body = "#!/bin/sh\necho " + dir.filename().string() + "\n";
    ASSERT_EQ(::write(file.get(), body.data(), body.size()), static_cast<ssize_t>(body.size()));
  }
  const std::string missing = (folder.path() / "manca").string();

  const char* own_path = ::getenv("PATH");
  const std::string saved = own_path ? own_path : "";
  const struct {
    std::string path;
    int expected;  // exit status, or minus the error number
  } cases[] = {
      {missing + ":" + locked.string() + ":" + open.string(), 0},
      {missing + ":" + locked.string(), -EACCES},
      {missing, -ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(::setenv("PATH", c.path.c_str(), 1), 0);
    Pipe output = make_pipe();
    const auto started =
        launch(ChildSpec{.program = "morfanto-prova", .output = output.write.get()});
    output.write.reset();
    if (started.error != 0) {
      EXPECT_EQ(-started.error, c.expected);
    } else {
      EXPECT_EQ(read_to_end(output.read.get()), "open\n");
      EXPECT_EQ(wait_for(started.pid), c.expected);
    }
  }
  ::setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace morfanto::test
