// fs_read_text, fs_read_bytes, fs_write_text and fs_remove through the real dispatcher.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/base64.hpp"
#include "driver_client.hpp"
#include "scratch_folder.hpp"

namespace morfanto::test {
namespace {

// These are endings of error answers after "path: ". Writing to a folder gets the system's own
// message, while reading a folder or a file that is not regular gets the commands' own texts.
const std::string is_a_folder = "Is a directory (os error 21)";
const std::string folder_not_file = "è una cartella, non un file";
const std::string not_regular = "non è un file regolare";

// A listening Unix socket at a path, closed and removed at the end.
class UnixSocket {
 public:
  // Binding creates the socket file at the path. copy leaves the zero-filled last byte of sun_path
  // as the terminator, and a longer path is cut, not refused.
  explicit UnixSocket(const std::string& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 1) != 0)
      throw std::runtime_error("cannot listen on " + path);
  }
  // The socket file outlives close, so unlink is needed to take it out of the scratch folder.
  ~UnixSocket() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// Holds every byte value from 0 to 255 once, in order, so the base64 round trip covers NUL, high
// bytes and invalid UTF-8.
std::string all_byte_values() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Members are built in declaration order and destroyed in reverse, so each test's driver stops
// before its scratch folder goes.
class FileContents : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  DriverClient driver;
};

TEST_F(FileContents, ReadTextAnswersTheTextOrThePathAndTheError) {
  // The text holds two-byte UTF-8 letters and line ends, which must come back byte for byte;
  // latin1.txt holds a lone 0xE8, which is not valid UTF-8.
  write_file(scratch / "text.txt", "perch\xC3\xA8 s\xC3\xAC\nriga due\n");
  write_file(scratch / "empty.txt", "");
  write_file(scratch / "latin1.txt", "perch\xE8");
  std::filesystem::create_directory(scratch / "folder");
  struct Case {
    std::string path;
    std::string text;
    std::string error;  // without the path in front
  };
  // A case with an empty error expects "ok" to equal its text, so the empty file must answer ""
  // rather than fail.
  const std::vector<Case> cases = {
      {scratch / "text.txt", "perch\xC3\xA8 s\xC3\xAC\nriga due\n", ""},
      {scratch / "empty.txt", "", ""},
      {scratch / "latin1.txt", "", "stream did not contain valid UTF-8"},
      {scratch / "missing.txt", "", not_found},
      {scratch / "folder", "", folder_not_file},
      {nul_path, "", nul_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Json answer = driver.call("fs_read_text", {{"path", c.path}});
    if (c.error.empty()) {
      // value("ok", Json()) gives null when "ok" is absent, so an error answer fails the
      // comparison instead of throwing.
      EXPECT_EQ(answer.value("ok", Json()), Json(c.text)) << answer.dump();
    } else {
      EXPECT_EQ(error_of(answer), c.path + ": " + c.error);
    }
  }
}

TEST_F(FileContents, ReadTextWithoutPathIsRejectedBeforeAnyFileIsTouched) {
  // Covers no fields, only a wrong field, and a path given as a number; each error must name both
  // the command and the `path` field.
  for (const Json& args : {Json::object(), Json{{"text", "x"}}, Json{{"path", 7}}}) {
    SCOPED_TRACE(args.dump());
    const std::string error = error_of(driver.call("fs_read_text", args));
    EXPECT_NE(error.find("fs_read_text"), std::string::npos) << error;
    EXPECT_NE(error.find("`path`"), std::string::npos) << error;
  }
}

TEST_F(FileContents, ReadBytesAnswersRawBytes) {
  const std::string bytes = all_byte_values();
  write_file(scratch / "all.bin", bytes);
  write_file(scratch / "empty.bin", "");
  // The 256-byte file and the empty file must both come back unchanged through base64; even the
  // empty file must answer a bytes_base64 field.
  for (const std::string& content : {bytes, std::string()}) {
    const std::string path = scratch / (content.empty() ? "empty.bin" : "all.bin");
    const Json answer = driver.call("fs_read_bytes", {{"path", path}});
    ASSERT_TRUE(answer.contains("bytes_base64")) << answer.dump();
    const auto decoded = base64_decode(answer["bytes_base64"].get<std::string>());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), content);
  }
  const std::string missing = scratch / "missing.bin";
  EXPECT_EQ(error_of(driver.call("fs_read_bytes", {{"path", missing}})),
            missing + ": " + not_found);
  EXPECT_EQ(error_of(driver.call("fs_read_bytes", {{"path", nul_path}})),
            nul_path + ": " + nul_text);
}

// Only regular files are read: the others are refused at once, so that a FIFO cannot hold a
// thread and a device cannot fill the memory.
TEST_F(FileContents, ReadsRefuseWhatIsNotARegularFile) {
  std::filesystem::create_directory(scratch / "folder");
  ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink((scratch / "fifo").c_str(), (scratch / "link to fifo").c_str()), 0);
  const UnixSocket socket(scratch / "socket");
  write_file(scratch / "file", "contenuto");
  ASSERT_EQ(symlink((scratch / "file").c_str(), (scratch / "link to file").c_str()), 0);
  struct Case {
    std::string path;
    std::string error;  // without the path in front; "" for a read that succeeds
  };
  // The link to the FIFO is refused like the FIFO itself, while the link to a regular file is
  // read, so the type check goes by the link's target.
  const std::vector<Case> cases = {
      {scratch / "folder", folder_not_file},
      {scratch / "fifo", not_regular},
      {scratch / "link to fifo", not_regular},
      {scratch / "socket", not_regular},
      {"/dev/zero", not_regular},
      {"/dev/null", not_regular},
      {scratch / "link to file", ""},
  };
  for (const std::string command : {"fs_read_text", "fs_read_bytes"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(command + " " + c.path);
      // Each call here passes 20s as its third argument, for a read that might otherwise wait on a
      // FIFO or a device.
      const Json answer = driver.call(command, {{"path", c.path}}, 20s);
      if (c.error.empty())
        EXPECT_TRUE(answer.contains("ok") || answer.contains("bytes_base64")) << answer.dump();
      else
        EXPECT_EQ(error_of(answer), c.path + ": " + c.error);
    }
  }
}

// The size is checked before anything is read: a huge sparse file costs no memory.
TEST_F(FileContents, ReadsRefuseFilesAboveOneGibibyte) {
  struct Case {
    std::string name;
    off_t size;
  };
  // (1 << 30) + 1 = 1073741825 bytes is the smallest size past 1 GiB; 3 GiB is well beyond it.
  const std::vector<Case> cases = {{"just over.bin", (off_t{1} << 30) + 1},
                                   {"three.bin", off_t{3} << 30}};
  for (const Case& c : cases) {
    const std::string path = scratch / c.name;
    write_file(path, "");
    // truncate grows the empty file to that size without writing data, so the test itself needs
    // almost no disk space.
    ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
    for (const std::string command : {"fs_read_text", "fs_read_bytes"}) {
      SCOPED_TRACE(command + " " + c.name);
      EXPECT_EQ(error_of(driver.call(command, {{"path", path}})),
                path + ": file troppo grande (più di 1 GiB)");
    }
  }
}

TEST_F(FileContents, WriteTextCreatesOrTruncatesButMakesNoFolders) {
  const std::string path = scratch / "out.txt";
  // The old text is longer than the new one, so any bytes left over would show that the write did
  // not truncate.
  write_file(path, "a much longer text that must disappear entirely");
  EXPECT_EQ(
      driver.call("fs_write_text", {{"path", path}, {"text", "gi\xC3\xB9"}}).value("ok", Json(1)),
      Json(nullptr));
  EXPECT_EQ(read_file(path), "gi\xC3\xB9");

  const std::string fresh = scratch / "fresh.txt";
  // An empty text still creates the file; error_of gives "" for a success.
  EXPECT_EQ(error_of(driver.call("fs_write_text", {{"path", fresh}, {"text", ""}})), "");
  EXPECT_TRUE(has_entry(fresh));
  EXPECT_EQ(read_file(fresh), "");

  // Two folder levels are missing: the write must fail as not found and must leave no "no" folder
  // behind.
  const std::string in_missing_folder = scratch / "no/such/folder.txt";
  EXPECT_EQ(error_of(driver.call("fs_write_text", {{"path", in_missing_folder}, {"text", "x"}})),
            in_missing_folder + ": " + not_found);
  EXPECT_FALSE(has_entry(scratch / "no"));

  std::filesystem::create_directory(scratch / "folder");
  EXPECT_EQ(error_of(driver.call("fs_write_text", {{"path", scratch / "folder"}, {"text", "x"}})),
            scratch / "folder" + ": " + is_a_folder);
  EXPECT_EQ(error_of(driver.call("fs_write_text", {{"path", nul_path}, {"text", "x"}})),
            nul_path + ": " + nul_text);
}

TEST_F(FileContents, WriteTextWithoutTextTouchesNothing) {
  const std::string path = scratch / "never.txt";
  // Without `text` the call is refused by its argument check, so no file may appear.
  const std::string error = error_of(driver.call("fs_write_text", {{"path", path}}));
  EXPECT_NE(error.find("`text`"), std::string::npos) << error;
  EXPECT_FALSE(has_entry(path));
}

TEST_F(FileContents, RemoveOfWhatIsNotThereSucceeds) {
  ASSERT_EQ(symlink((scratch / "gone").c_str(), (scratch / "dangling").c_str()), 0);
  write_file(scratch / "file", "x");
  // Each path is absent in a different way: a missing entry, a path under a missing folder, a path
  // under a regular file, a dangling link and the NUL path; all must succeed.
  for (const std::string& path : {scratch / "missing", scratch / "missing/deeper",
                                  scratch / "file/inside", scratch / "dangling", nul_path}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(driver.call("fs_remove", {{"path", path}}).value("ok", Json(1)), Json(nullptr));
  }
  // The path under the regular file must not lead to the removal of the file itself.
  EXPECT_TRUE(has_entry(scratch / "file"));
}

TEST_F(FileContents, RemoveOfAFileOrALinkRemovesOnlyThatEntry) {
  write_file(scratch / "file", "x");
  write_file(scratch / "target", "kept");
  ASSERT_EQ(symlink((scratch / "target").c_str(), (scratch / "link").c_str()), 0);
  // Each removal must delete only the named entry; for the link, the file it points to keeps its
  // content.
  for (const std::string& path : {scratch / "file", scratch / "link"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(driver.call("fs_remove", {{"path", path}}).value("ok", Json(1)), Json(nullptr));
    EXPECT_FALSE(has_entry(path));
  }
  EXPECT_EQ(read_file(scratch / "target"), "kept");
}

TEST_F(FileContents, RemoveOfALinkToAFolderKeepsTheFolderContent) {
  std::filesystem::create_directories(scratch / "real/inner");
  write_file(scratch / "real/inner/file", "kept");
  // Removing the link to a folder must only unlink it, never go down into "real".
  ASSERT_EQ(symlink((scratch / "real").c_str(), (scratch / "link").c_str()), 0);
  EXPECT_EQ(driver.call("fs_remove", {{"path", scratch / "link"}}).value("ok", Json(1)),
            Json(nullptr));
  EXPECT_FALSE(has_entry(scratch / "link"));
  EXPECT_EQ(read_file(scratch / "real/inner/file"), "kept");
}

TEST_F(FileContents, RemoveOfAFolderTreeNeverFollowsLinksInside) {
  std::filesystem::create_directories(scratch / "tree/a/b/c");
  // The dot file checks that hidden entries are removed too, since the whole tree must go.
  write_file(scratch / "tree/.hidden", "x");
  write_file(scratch / "tree/a/b/c/deep", "x");
  std::filesystem::create_directories(scratch / "outside");
  write_file(scratch / "outside/file", "kept");
  // One link inside the tree points to a folder outside and another to a file outside; removing
  // the tree deletes the links, not what they point to.
  ASSERT_EQ(symlink((scratch / "outside").c_str(), (scratch / "tree/a/to-outside").c_str()), 0);
  ASSERT_EQ(symlink((scratch / "outside/file").c_str(), (scratch / "tree/to-file").c_str()), 0);

  EXPECT_EQ(driver.call("fs_remove", {{"path", scratch / "tree"}}).value("ok", Json(1)),
            Json(nullptr));
  EXPECT_FALSE(has_entry(scratch / "tree"));
  EXPECT_EQ(read_file(scratch / "outside/file"), "kept");
}

}  // namespace
}  // namespace morfanto::test
