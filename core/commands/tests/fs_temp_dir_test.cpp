// fs_temp_dir: fresh private folders in the system's temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "driver_client.hpp"
#include "scratch_folder.hpp"

namespace morfanto::test {
namespace {

// Wall-clock nanoseconds since the epoch. Readings taken before and after a call bracket the time
// stamp the driver puts in the folder name.
std::uint64_t now_nanoseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

// Temporary folders must not be open to other users whatever the creation mask.
class TempFolder : public ::testing::Test {
 protected:
  // A mask of 022 would still let others read and enter a new folder, yet the tests expect mode
  // 0700. Drivers started in a test body inherit this mask, and TearDown puts the saved one back.
  void SetUp() override { saved_mask_ = ::umask(022); }
  void TearDown() override { ::umask(saved_mask_); }

  ScratchFolder scratch;

 private:
  mode_t saved_mask_ = 0;
};

// The expected name is TMPDIR, "/", the prefix, the time in lower-case hex with no leading zeros,
// then the attempt number. For example, a time of 255 ns and prefix "morfanto-" would give
// "morfanto-ff0".
TEST_F(TempFolder, NameIsPrefixThenHexNanosecondsThenAttemptNumber) {
  DriverClient driver({"TMPDIR=" + scratch.path()});
  for (const std::string prefix : {"morfanto-", "morfanto-whisper-", "morfanto-img-"}) {
    SCOPED_TRACE(prefix);
    const std::uint64_t before = now_nanoseconds();
    const Json answer = driver.call("fs_temp_dir", {{"prefix", prefix}});
    const std::uint64_t after = now_nanoseconds();
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    const std::string path = answer["ok"].get<std::string>();

    const std::string start = scratch.path() + "/" + prefix;
    ASSERT_EQ(path.substr(0, start.size()), start);
    const std::string stamp = path.substr(start.size());
    // In a fresh folder the first attempt succeeds: the name ends with "0".
    ASSERT_GE(stamp.size(), 2u);
    EXPECT_EQ(stamp.back(), '0');
    const std::string hex = stamp.substr(0, stamp.size() - 1);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << hex;
    // A leading zero would mean the time was padded rather than written in its shortest form.
    EXPECT_NE(hex.front(), '0');
    std::uint64_t nanoseconds = 0;
    // Base 16. The end pointer check proves that every character up to the attempt digit was part
    // of the number.
    const auto parsed = std::from_chars(hex.data(), hex.data() + hex.size(), nanoseconds, 16);
    ASSERT_EQ(parsed.ptr, hex.data() + hex.size());
    EXPECT_GE(nanoseconds, before);
    EXPECT_LE(nanoseconds, after);

    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, and only owner
    // read, write and execute may be set.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
  }
}

TEST_F(TempFolder, EveryCallGetsItsOwnFolder) {
  // TMPDIR is given here with a trailing slash.
  DriverClient driver({"TMPDIR=" + scratch.path() + "/"});
  std::set<std::string> paths;
  for (int i = 0; i < 20; ++i) {
    const Json answer = driver.call("fs_temp_dir", {{"prefix", "morfanto-"}});
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    const std::string path = answer["ok"].get<std::string>();
    // A trailing slash on TMPDIR is not doubled.
    EXPECT_EQ(path.rfind(scratch.path() + "/morfanto-", 0), 0u) << path;
    EXPECT_TRUE(is_folder(path));
    paths.insert(path);
  }
  // Twenty calls to one driver must give twenty distinct paths, because the set collapses any
  // duplicate.
  EXPECT_EQ(paths.size(), 20u);
}

TEST_F(TempFolder, WithoutTmpdirTheSystemFolderIsUsed) {
  // An empty TMPDIR counts as unset, so the folder is made under /tmp, outside the scratch folder.
  // That is why the test removes it itself.
  DriverClient driver({"TMPDIR="});
  const Json answer = driver.call("fs_temp_dir", {{"prefix", "morfanto-test-"}});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  const std::string path = answer["ok"].get<std::string>();
  EXPECT_EQ(path.rfind("/tmp/morfanto-test-", 0), 0u) << path;
  EXPECT_TRUE(is_folder(path));
  std::filesystem::remove(path);
}

// Each failure gives the same fixed text with no system error after it: a missing TMPDIR, a TMPDIR
// that is a file, a prefix with a NUL byte, and a prefix through sub-folders that do not exist.
TEST_F(TempFolder, FailsWithItsOwnTextWhenNoFolderCanBeMade) {
  write_file(scratch / "file", "");
  for (const std::string& folder : {scratch / "missing", scratch / "file"}) {
    SCOPED_TRACE(folder);
    DriverClient driver({"TMPDIR=" + folder});
    EXPECT_EQ(error_of(driver.call("fs_temp_dir", {{"prefix", "morfanto-"}})),
              "Impossibile creare una cartella temporanea");
  }
  DriverClient driver({"TMPDIR=" + scratch.path()});
  // The length argument keeps the embedded NUL, where a plain literal would end at it.
  EXPECT_EQ(error_of(driver.call("fs_temp_dir", {{"prefix", std::string("a\0b", 3)}})),
            "Impossibile creare una cartella temporanea");
  EXPECT_EQ(error_of(driver.call("fs_temp_dir", {{"prefix", "no/such/sub/"}})),
            "Impossibile creare una cartella temporanea");
}

// The prefix names a folder inside the temporary folder: one that would lead out of it, or into
// a sub-folder, is refused before anything is made.
TEST_F(TempFolder, RefusesAPrefixThatLeavesTheTemporaryFolder) {
  std::filesystem::create_directories(scratch / "tmp/sub");
  DriverClient driver({"TMPDIR=" + scratch / "tmp"});
  // The refused prefixes go up with "..", are ".." alone, contain ".." inside a name, name a
  // sub-folder, are an absolute path, or are a bare slash.
  for (const std::string prefix : {"../fuori-", "..", "a..b-", "sub/dentro-", "/tmp/x-", "/"}) {
    SCOPED_TRACE(prefix);
    EXPECT_EQ(error_of(driver.call("fs_temp_dir", {{"prefix", prefix}})),
              "Impossibile creare una cartella temporanea");
  }
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path()))
    made.push_back(entry.path().string());
  // The recursive walk may find only tmp and tmp/sub, so no refused prefix made anything anywhere
  // in the scratch folder. The last entry is printed on failure.
  EXPECT_EQ(made.size(), 2u) << made.back();  // tmp and tmp/sub only
  // A prefix with dots that do not form ".." is an ordinary name.
  const Json answer = driver.call("fs_temp_dir", {{"prefix", "morfanto.x-"}});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  EXPECT_EQ(answer["ok"].get<std::string>().rfind(scratch / "tmp/morfanto.x-", 0), 0u);
}

}  // namespace
}  // namespace morfanto::test
