// fs_write_bytes: raw body, percent-encoded `x-path` header, folders made as needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver_client.hpp"
#include "scratch_folder.hpp"

namespace morfanto::test {
namespace {

class WriteBytes : public ::testing::Test {
 protected:
  // Sends body as the raw request body with the path in the x-path header, then waits for the
  // answer to that request.
  Json write(const std::string& body, const std::string& x_path) {
    return driver.wait(driver.start_raw("fs_write_bytes", body, {{"x-path", x_path}}));
  }

  // Lists the names at the top of the scratch folder only, unsorted. Callers sort the list or test
  // that it is empty.
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  ScratchFolder scratch;
  DriverClient driver;
};

// %XX in either case becomes one byte, and a decoded "/" leads into sub-folders that get made. A
// plain "+" and the forms listed with "%zz", "%-1", "%4g" or a trailing "%" stay as written. A
// decoded byte that is not valid UTF-8 comes out as EF BF BD.
TEST_F(WriteBytes, DecodesThePercentEncodedPath) {
  struct Case {
    std::string encoded;  // after the scratch folder and "/"
    std::string decoded;
  };
  const std::vector<Case> cases = {
      {"plain.bin", "plain.bin"},
      {"con%20spazio.bin", "con spazio.bin"},
      {"sub%2fdeep%2Ffile.bin", "sub/deep/file.bin"},
      {"tr%C3%A8.bin", "tr\xC3\xA8.bin"},
      {"tr%c3%a8-small.bin", "tr\xC3\xA8-small.bin"},
      {"sign%+41.bin",
       "sign\x04"
       "1.bin"},
      {"a+b.bin", "a+b.bin"},
      {"%%41.bin", "%A.bin"},
      {"%zz.bin", "%zz.bin"},
      {"%-1.bin", "%-1.bin"},
      {"%4g.bin", "%4g.bin"},
      {"%FF.bin", "\xEF\xBF\xBD.bin"},
      {"tab\there.bin", "tab\there.bin"},
      {"ends%4", "ends%4"},
      {"ends%", "ends%"},
      {"endsplus%+", "endsplus%+"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    // Each case writes a different body, so reading another case's file would fail the comparison.
    const std::string body = "payload " + std::to_string(n++);
    const Json answer = write(body, scratch / c.encoded);
    EXPECT_EQ(answer.value("ok", Json(1)), Json(nullptr)) << answer.dump();
    ASSERT_TRUE(has_entry(scratch / c.decoded));
    EXPECT_EQ(read_file(scratch / c.decoded), body);
  }
  // Nothing was written anywhere else.
  std::vector<std::string> expected;
  // Only the first path component counts, since the case decoded to "sub/deep/file.bin" sits under
  // "sub". The sorted top level must match exactly, with nothing extra.
  for (const Case& c : cases) expected.push_back(c.decoded.substr(0, c.decoded.find('/')));
  std::vector<std::string> found = entries();
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

// These checks come before any file work. Without a raw body the answer is "Dati mancanti". A body
// with no x-path header, or with a header holding a non-ASCII byte or a control character, gets
// "Percorso mancante". Nothing is created in either case.
TEST_F(WriteBytes, OwnTextsComeFirstAndTouchNothing) {
  const std::string target = scratch / "never.bin";
  EXPECT_EQ(error_of(driver.call("fs_write_bytes", {{"path", target}})), "Dati mancanti");
  EXPECT_EQ(error_of(driver.call("fs_write_bytes", Json::object())), "Dati mancanti");
  EXPECT_EQ(error_of(driver.wait(driver.start_raw("fs_write_bytes", "x", Json::object()))),
            "Percorso mancante");
  for (const std::string& bad : {target + "\xC3\xA8", target + "\x01", target + "\x7F",
                                 target + "\n", std::string("\x1B")}) {
    SCOPED_TRACE(Json(bad).dump());
    EXPECT_EQ(error_of(write("x", bad)), "Percorso mancante");
  }
  EXPECT_TRUE(entries().empty());
}

// "X-Path" must be matched like "x-path".
TEST_F(WriteBytes, HeaderNameIgnoresCase) {
  const std::string path = scratch / "case.bin";
  const Json answer = driver.wait(driver.start_raw("fs_write_bytes", "abc", {{"X-Path", path}}));
  EXPECT_EQ(answer.value("ok", Json(1)), Json(nullptr)) << answer.dump();
  EXPECT_EQ(read_file(path), "abc");
}

// An empty body still makes the file, and it cuts an existing longer file down to nothing.
TEST_F(WriteBytes, EmptyBodyMakesAnEmptyFileAndAnExistingFileIsTruncated) {
  const std::string path = scratch / "out.bin";
  write_file(path, "old and longer content");
  EXPECT_EQ(error_of(write("", path)), "");
  ASSERT_TRUE(has_entry(path));
  EXPECT_EQ(read_file(path), "");

  std::string binary;
  // The bytes run from 255 down to 0, NUL included, so every byte value must round-trip unchanged.
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(255 - i);
  EXPECT_EQ(error_of(write(binary, path)), "");
  EXPECT_EQ(read_file(path), binary);
}

// fs_write_text does not make parent folders and leaves none behind, while fs_write_bytes makes
// them.
TEST_F(WriteBytes, MakesMissingFoldersWhereWriteTextDoesNot) {
  const std::string path = scratch / "new/folders/out.bin";
  EXPECT_EQ(error_of(driver.call("fs_write_text", {{"path", path}, {"text", "x"}})),
            path + ": No such file or directory (os error 2)");
  EXPECT_FALSE(has_entry(scratch / "new"));

  EXPECT_EQ(error_of(write("bytes", path)), "");
  EXPECT_EQ(read_file(path), "bytes");
}

TEST_F(WriteBytes, FolderFailuresStandAloneAndFileFailuresNameThePath) {
  write_file(scratch / "file", "x");
  std::filesystem::create_directory(scratch / "folder");
  // The parent cannot be made: the system error alone.
  EXPECT_EQ(error_of(write("x", scratch / "file/child.bin")), "File exists (os error 17)");
  // %00 decodes to a NUL inside a folder name, and the answer is nul_text alone.
  EXPECT_EQ(error_of(write("x", scratch / "nul%00folder/child.bin")), nul_text);
  // The file cannot be written: the decoded path in front.
  EXPECT_EQ(error_of(write("x", scratch / "folder")),
            scratch / "folder" + ": Is a directory (os error 21)");
  // The path in front of the error is the decoded one, with spaces and the NUL byte in it.
  EXPECT_EQ(error_of(write("x", scratch / "with%20nul%00.bin")),
            scratch / "with nul" + std::string(1, '\0') + ".bin: " + nul_text);
  // None of the failing writes touched the existing file.
  EXPECT_EQ(read_file(scratch / "file"), "x");
}

}  // namespace
}  // namespace morfanto::test
