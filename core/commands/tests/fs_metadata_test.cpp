// fs_size, fs_exists, fs_mkdirp, fs_read_dir and data_dir through the real dispatcher.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver_client.hpp"
#include "scratch_folder.hpp"

namespace morfanto::test {
namespace {

// Expected error texts are the system message followed by the errno in brackets, and error_of is
// compared against them whole.
const std::string not_a_folder = "Not a directory (os error 20)";
const std::string file_exists = "File exists (os error 17)";

class FileMetadata : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh fixture, because gtest builds one per test. The scratch folder holds
    // a 5-byte file, an empty file, a folder, a link to the 5-byte file and a link to a name never
    // created.
    write_file(scratch / "five", "12345");
    write_file(scratch / "empty", "");
    std::filesystem::create_directory(scratch / "folder");
    // An ASSERT failure here ends SetUp, and gtest then skips the test body, so no test runs
    // without its links.
    ASSERT_EQ(symlink((scratch / "five").c_str(), (scratch / "link-to-five").c_str()), 0);
    // "gone" is never created, so this link dangles. Calls that follow links fail on it just as
    // they do on a missing path.
    ASSERT_EQ(symlink((scratch / "gone").c_str(), (scratch / "dangling").c_str()), 0);
  }

  ScratchFolder scratch;
  DriverClient driver;
};

// fs_size follows links, so link-to-five gives 5 and dangling gives not_found. It passes the
// system error through, which is ENOTDIR when the path goes through a regular file.
TEST_F(FileMetadata, SizeFollowsLinksAndReportsSystemErrors) {
  struct Case {
    std::string path;
    // The size is a Json so that failing cases can hold null, but it is only compared when error
    // is empty.
    Json size;
    std::string error;
  };
  const std::vector<Case> cases = {
      {scratch / "five", 5, ""},
      {scratch / "empty", 0, ""},
      {scratch / "link-to-five", 5, ""},
      {scratch / "missing", nullptr, not_found},
      {scratch / "dangling", nullptr, not_found},
      {scratch / "five/inside", nullptr, not_a_folder},
      {nul_path, nullptr, nul_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Json answer = driver.call("fs_size", {{"path", c.path}});
    EXPECT_EQ(error_of(answer), c.error);
    if (c.error.empty()) {
      // value("ok", Json()) gives null when "ok" is absent, so a missing answer fails against 5 or
      // 0 instead of throwing.
      EXPECT_EQ(answer.value("ok", Json()), c.size);
    }
  }
}

// For a folder the answer is st_size of the folder entry itself, not the sum of its contents. The
// expected number comes from stat because it depends on the filesystem.
TEST_F(FileMetadata, SizeOfAFolderIsItsOwnEntrySize) {
  struct stat info;
  ASSERT_EQ(::stat((scratch / "folder").c_str(), &info), 0);
  const Json answer = driver.call("fs_size", {{"path", scratch / "folder"}});
  EXPECT_EQ(answer.value("ok", Json()), Json(info.st_size)) << answer.dump();
}

// fs_exists never answers with an error: every path whose metadata cannot be read comes back as
// false, including ENOTDIR and the nul path.
TEST_F(FileMetadata, ExistsIsFalseWheneverMetadataCannotBeRead) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {scratch / "five", true},
      {scratch / "folder", true},
      {scratch / "link-to-five", true},
      {scratch / "missing", false},
      {scratch / "dangling", false},
      {scratch / "five/inside", false},
      {nul_path, false},
  };
  for (const auto& [path, exists] : cases) {
    SCOPED_TRACE(path);
    const Json answer = driver.call("fs_exists", {{"path", path}});
    EXPECT_EQ(answer.value("ok", Json()), Json(exists)) << answer.dump();
  }
}

// The cases run in order over the same scratch folder. The second case names a folder the first
// one made, which checks that an existing folder is not an error.
TEST_F(FileMetadata, MkdirpCreatesMissingParentsAndAcceptsExistingFolders) {
  struct Case {
    std::string path;
    std::string error;
  };
  const std::vector<Case> cases = {
      {scratch / "new/deeper/deepest", ""},
      {scratch / "new/deeper", ""},  // exists by now
      {scratch / "folder", ""},
      {scratch / "trailing/slash/", ""},
      {scratch / "five", file_exists},
      {scratch / "five/inside", not_a_folder},
      {nul_path, nul_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Json answer = driver.call("fs_mkdirp", {{"path", c.path}});
    EXPECT_EQ(error_of(answer), c.error);
    if (c.error.empty()) {
      // The default Json(1) makes a missing "ok" fail, so success must be an explicit null.
      EXPECT_EQ(answer.value("ok", Json(1)), Json(nullptr));
      EXPECT_TRUE(is_folder(c.path));
    }
  }
  // The failing cases that went through "five" must have left its content as it was.
  EXPECT_EQ(read_file(scratch / "five"), "12345");
}

// Names sort by raw bytes, so digits come before upper case, upper case before lower case, and
// "10" before "9". Hidden names are listed, and folders are mixed in with files.
TEST(FileListing, SortsNamesByBytesAndKeepsHiddenOnes) {
  ScratchFolder scratch;
  // "\xFF" alone is not valid UTF-8, so the listing returns it as the replacement bytes.
  for (const char* name : {"b", "A", "a", "10", "9", ".hidden", "\xC3\xA8", "\xFF"})
    write_file(scratch / name, "");
  std::filesystem::create_directory(scratch / "Folder");
  DriverClient driver;
  const Json answer = driver.call("fs_read_dir", {{"path", scratch.path()}});
  // An invalid name comes back with U+FFFD (EF BF BD) and sorts by those bytes.
  const Json expected = {".hidden", "10", "9", "A", "Folder", "a", "b", "\xC3\xA8", "\xEF\xBF\xBD"};
  EXPECT_EQ(answer.value("ok", Json()), expected) << answer.dump();
}

TEST(FileListing, EmptyFolderAndFailures) {
  ScratchFolder scratch;
  write_file(scratch / "file", "x");
  std::filesystem::create_directory(scratch / "empty");
  DriverClient driver;
  // An empty folder answers an empty array, not null.
  EXPECT_EQ(driver.call("fs_read_dir", {{"path", scratch / "empty"}}).value("ok", Json()),
            Json::array());
  EXPECT_EQ(error_of(driver.call("fs_read_dir", {{"path", scratch / "missing"}})), not_found);
  // Listing a regular file as a folder gives ENOTDIR.
  EXPECT_EQ(error_of(driver.call("fs_read_dir", {{"path", scratch / "file"}})), not_a_folder);
  EXPECT_EQ(error_of(driver.call("fs_read_dir", {{"path", nul_path}})), nul_text);
}

TEST(DataFolder, LivesUnderTheXdgDataFolderAndIsCreated) {
  ScratchFolder scratch;
  const std::string identifier = "app.morfanto.morfanto";
  struct Case {
    std::vector<std::string> environment;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"XDG_DATA_HOME=" + (scratch / "xdg/data"), "HOME=" + (scratch / "home")},
       scratch / "xdg/data/" + identifier},
      // A relative or empty XDG_DATA_HOME is ignored in favour of ~/.local/share.
      {{"XDG_DATA_HOME=relative/data", "HOME=" + (scratch / "home")},
       scratch / "home/.local/share/" + identifier},
      {{"XDG_DATA_HOME=", "HOME=" + (scratch / "home2")},
       scratch / "home2/.local/share/" + identifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    DriverClient driver(c.environment);
    const Json first = driver.call("data_dir", Json::object());
    EXPECT_EQ(first.value("ok", Json()), Json(c.expected)) << first.dump();
    EXPECT_TRUE(is_folder(c.expected));
    // Asking again, with the folder there, answers the same.
    EXPECT_EQ(driver.call("data_dir", Json::object()).value("ok", Json()), Json(c.expected));
  }
  EXPECT_FALSE(has_entry("relative"));
}

TEST(DataFolder, FailsWithTheSystemErrorWhenAFileIsInTheWay) {
  ScratchFolder scratch;
  write_file(scratch / "app.morfanto.morfanto", "not a folder");
  DriverClient driver({"XDG_DATA_HOME=" + scratch.path()});
  EXPECT_EQ(error_of(driver.call("data_dir", Json::object())), file_exists);
}

}  // namespace
}  // namespace morfanto::test
