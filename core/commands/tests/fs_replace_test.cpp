// fs_write_text and fs_write_bytes through the real dispatcher: the new content replaces the old in
// one step, so that a failed write leaves the old file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver_client.hpp"
#include "scratch_folder.hpp"

namespace morfanto::test {
namespace {

struct Writer {
  std::string command;
  std::function<Json(DriverClient&, const std::string& path, const std::string& data)> write;
};

const std::vector<Writer> writers = {
    {"fs_write_text",
     [](DriverClient& driver, const std::string& path, const std::string& data) {
       return driver.call("fs_write_text", {{"path", path}, {"text", data}});
     }},
    {"fs_write_bytes",
     [](DriverClient& driver, const std::string& path, const std::string& data) {
       return driver.wait(driver.start_raw("fs_write_bytes", data, {{"x-path", path}}));
     }},
};

// Files written by the processes started while it lives may not grow past `bytes`: a write beyond
// fails with EFBIG, as on a full disk, instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    saved_signal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit");
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, saved_signal_);
  }

 private:
  rlimit saved_{};
  sighandler_t saved_signal_ = SIG_DFL;
};

class ReplaceFile : public ::testing::Test {
 protected:
  // Every name in the scratch folder, sorted: a temporary file left behind shows here.
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder scratch;
};

TEST_F(ReplaceFile, AnExistingFileKeepsItsModeAndANewOneFollowsTheUmask) {
  const mode_t saved_mask = ::umask(027);
  DriverClient driver;
  ::umask(saved_mask);
  std::vector<mode_t> modes = {0600, 0640, 0755};
  if (::geteuid() == 0) modes.push_back(0444);  // root may write a read-only file
  for (const Writer& writer : writers) {
    for (const mode_t mode : modes) {
      SCOPED_TRACE(writer.command + " over mode " + std::to_string(mode));
      const std::string path = scratch / "old.txt";
      write_file(path, "un contenuto vecchio e più lungo");
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);
      EXPECT_EQ(error_of(writer.write(driver, path, "nuovo")), "");
      EXPECT_EQ(read_file(path), "nuovo");
      EXPECT_EQ(mode_of(path), mode);
      std::filesystem::remove(path);
    }
    SCOPED_TRACE(writer.command + " to a new file");
    const std::string fresh = scratch / "fresh.txt";
    EXPECT_EQ(error_of(writer.write(driver, fresh, "nuovo")), "");
    EXPECT_EQ(mode_of(fresh), 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"fresh.txt"});
    std::filesystem::remove(fresh);
  }
}

// A file the user may not write stays as it is, although its folder would allow the rename. Root
// may write any file, so as root the driver runs as the unprivileged user "nobody".
TEST_F(ReplaceFile, AReadOnlyFileIsRefusedAndKept) {
  std::string program;
  if (::geteuid() == 0) {
    program = scratch / "as-nobody";
    write_file(program, "#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups " +
                            bin_dir() + "/morfanto-driver \"$@\"\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0777), 0);
  }
  DriverClient driver({}, program);
  const std::string path = scratch / "read-only.txt";
  write_file(path, "protetto");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.command);
    EXPECT_EQ(error_of(writer.write(driver, path, "x")),
              path + ": Permission denied (os error 13)");
    EXPECT_EQ(read_file(path), "protetto");
  }
  // The folder itself is writable: a new file is made.
  EXPECT_EQ(error_of(writers[0].write(driver, scratch / "new.txt", "x")), "");
  EXPECT_EQ(read_file(scratch / "new.txt"), "x");
}

TEST_F(ReplaceFile, ASymbolicLinkStaysAndItsFileGetsTheContent) {
  DriverClient driver;
  std::filesystem::create_directory(scratch / "real");
  const std::string target = scratch / "real/target.txt";
  const std::string link = scratch / "link.txt";
  ASSERT_EQ(symlink("real/target.txt", link.c_str()), 0);
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.command);
    write_file(target, "vecchio");
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    EXPECT_EQ(error_of(writer.write(driver, link, writer.command)), "");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(target), writer.command);
    EXPECT_EQ(mode_of(target), 0604u);
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"link.txt", "real"}));
}

// 255 bytes, the most a file name may have: the new file beside it has a short name of its own.
TEST_F(ReplaceFile, TheLongestFileNameIsWrittenAndReplaced) {
  DriverClient driver;
  const std::string name(255, 'x');
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.command);
    EXPECT_EQ(error_of(writer.write(driver, scratch / name, "primo")), "");
    EXPECT_EQ(error_of(writer.write(driver, scratch / name, writer.command)), "");
    EXPECT_EQ(read_file(scratch / name), writer.command);
    EXPECT_EQ(entries(), std::vector<std::string>{name});
  }
}

// A write that fails halfway (here the file size limit, as a full disk would) leaves the old
// content whole, creates no new file and leaves no temporary file behind.
TEST_F(ReplaceFile, AFailedWriteLeavesTheOriginalUntouched) {
  std::unique_ptr<DriverClient> driver;
  {
    const FileSizeLimit limit(64 * 1024);
    driver = std::make_unique<DriverClient>();
  }
  const std::string original = scratch / "original.bin";
  const std::string old_content(20000, 'v');
  write_file(original, old_content);
  const std::string too_big(200000, 'n');
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.command);
    EXPECT_EQ(error_of(writer.write(*driver, original, too_big)),
              original + ": File too large (os error 27)");
    EXPECT_EQ(read_file(original), old_content);
    const std::string fresh = scratch / "never.bin";
    EXPECT_EQ(error_of(writer.write(*driver, fresh, too_big)),
              fresh + ": File too large (os error 27)");
    EXPECT_EQ(entries(), std::vector<std::string>{"original.bin"});
    // Below the limit the same driver still writes.
    EXPECT_EQ(error_of(writer.write(*driver, original, "ok")), "");
    EXPECT_EQ(read_file(original), "ok");
    write_file(original, old_content);
  }
}

TEST_F(ReplaceFile, SpecialFilesAreRefusedAndLeftInPlace) {
  DriverClient driver;
  ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(scratch / "folder");
  write_file(scratch / "folder/inside", "x");
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.command);
    EXPECT_EQ(error_of(writer.write(driver, scratch / "fifo", "x")),
              scratch / "fifo" + ": non è un file regolare");
    EXPECT_EQ(error_of(writer.write(driver, scratch / "folder", "x")),
              scratch / "folder" + ": Is a directory (os error 21)");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(scratch / "fifo"));
  EXPECT_EQ(read_file(scratch / "folder/inside"), "x");
  EXPECT_EQ(entries(), (std::vector<std::string>{"fifo", "folder"}));
}

}  // namespace
}  // namespace morfanto::test
