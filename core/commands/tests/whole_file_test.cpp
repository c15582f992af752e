// Whole-file reads: the size limit at its edge, files that do not report their size, and the
// limit's text.
#include "common/whole_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scratch_folder.hpp"

namespace morfanto::test {

namespace {

TEST(WholeFileRead, TakesFilesUpToTheLimitAndRefusesOneByteMore) {
  const test::ScratchFolder scratch;
  struct Case {
    std::size_t size;
    std::uint64_t limit;
    bool fits;
  };
  const std::vector<Case> cases = {
      {0, 0, true},
      {1, 0, false},
      {10, 10, true},
      {11, 10, false},
      {65536, 65536, true},
      {65537, 65536, false},
      {200000, 1 << 20, true},
      {(1 << 20) + 1, 1 << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    std::string content(c.size, '\0');
    for (std::size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>(i * 7 + 1);
    const std::string path = scratch / "file.bin";
    test::write_file(path, content);

    std::vector<std::uint8_t> bytes{1, 2, 3};
    const Status read = read_whole_file(path, bytes, c.limit);
    if (c.fits) {
      EXPECT_TRUE(read.ok()) << read.error().message();
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error().message(), too_large_text(c.limit));
      EXPECT_TRUE(bytes.empty());
    }
  }
}

// /proc files report a size of 0 and files may grow while they are read: they are read again
// into a larger buffer, still bounded by the limit.
TEST(WholeFileRead, FilesWithoutAKnownSizeAreReadToTheEndWithinTheLimit) {
  std::string status;
  ASSERT_TRUE(read_whole_file("/proc/self/status", status).ok());
  EXPECT_EQ(status.rfind("Name:", 0), 0u) << status.substr(0, 40);
  EXPECT_NE(status.find("VmRSS:"), std::string::npos);

  std::string maps;
  const Status maps_read = read_whole_file("/proc/self/maps", maps, 16);
  ASSERT_FALSE(maps_read.ok());
  EXPECT_EQ(maps_read.error().message(), too_large_text(16));
  EXPECT_TRUE(maps.empty());
}

// A shell that waits on a pipe with `arguments` after its own, so that /proc/<pid>/cmdline is a
// file that reports no size and holds a known text. The shell says when it runs: exec has set
// its command line by then.
class WaitingShell {
 public:
  explicit WaitingShell(const std::vector<std::string>& arguments) {
    argv_ = {"sh", "-c", "echo; read line", "sh"};
    argv_.insert(argv_.end(), arguments.begin(), arguments.end());
    for (const std::string& argument : argv_) cmdline_ += argument + '\0';
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    input_ = in[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> pointers;
    for (std::string& argument : argv_) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    if (posix_spawn(&pid_, "/bin/sh", &actions, nullptr, pointers.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    char line;
    ready_ = pid_ > 0 && ::read(out[0], &line, 1) == 1;
    ::close(out[0]);
  }
  ~WaitingShell() {
    ::close(input_);  // end of input ends the shell
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  bool ready() const { return ready_; }
  std::string cmdline_path() const { return "/proc/" + std::to_string(pid_) + "/cmdline"; }
  const std::string& cmdline() const { return cmdline_; }

 private:
  std::vector<std::string> argv_;
  std::string cmdline_;
  int input_ = -1;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// A file that turns out larger than it said is read again into a buffer of its new size, never
// above limit + 1 bytes: growing the full buffer would double it past the limit, and hold the old
// one beside it.
TEST(WholeFileRead, AFileLargerThanItSaidStaysWithinTheLimit) {
  const WaitingShell shell({std::string(100000, 'a'), std::string(100000, 'b'), "c"});
  ASSERT_TRUE(shell.ready());
  const std::uint64_t size = shell.cmdline().size();  // about 3 times the first 64 KiB
  struct Case {
    std::uint64_t limit;
    bool fits;
  };
  const std::vector<Case> cases = {
      {size + 1000, true}, {std::uint64_t{1} << 20, true}, {size, true}, {size - 1, false},
      {150000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit));
    std::string text = "vecchio";
    std::vector<std::uint8_t> bytes{1, 2, 3};
    const Status text_read = read_whole_file(shell.cmdline_path(), text, c.limit);
    const Status bytes_read = read_whole_file(shell.cmdline_path(), bytes, c.limit);
    if (c.fits) {
      ASSERT_TRUE(text_read.ok()) << text_read.error().message();
      ASSERT_TRUE(bytes_read.ok()) << bytes_read.error().message();
      EXPECT_TRUE(text == shell.cmdline()) << text.size() << " bytes read";
      EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == shell.cmdline())
          << bytes.size() << " bytes read";
      EXPECT_LE(text.capacity(), c.limit + 1);
      EXPECT_LE(bytes.capacity(), c.limit + 1);
    } else {
      ASSERT_FALSE(text_read.ok());
      ASSERT_FALSE(bytes_read.ok());
      EXPECT_EQ(text_read.error().message(), too_large_text(c.limit));
      EXPECT_EQ(bytes_read.error().message(), too_large_text(c.limit));
      EXPECT_TRUE(text.empty());
      EXPECT_TRUE(bytes.empty());
    }
  }
}

TEST(WholeFileRead, LimitTextNamesTheLargestWholeUnit) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {largest_whole_read, "1 GiB"},
      {std::uint64_t{3} << 30, "3 GiB"},
      {std::uint64_t{1536} << 20, "1536 MiB"},
      {std::uint64_t{1} << 20, "1 MiB"},
      {1000, "1000 byte"},
      {(std::uint64_t{1} << 20) + 1, "1048577 byte"},
  };
  for (const auto& [limit, size] : cases)
    EXPECT_EQ(too_large_text(limit), "file troppo grande (più di " + size + ")");
}

}  // namespace
}  // namespace morfanto::test
