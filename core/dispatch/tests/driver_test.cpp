// The headless driver: answers, unknown names, concurrent calls and the end of input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "driver_client.hpp"

namespace morfanto::test {
namespace {

// Near misses of fs_exists (a shorter name, another case, a trailing space) and an unknown name
// each get the not-found text with the name as sent.
TEST(Driver, UnknownNamesGetTheShellsTextNamingTheCommand) {
  DriverClient driver;
  for (const std::string name : {"fs_exist", "FS_EXISTS", "fs_exists ", "nope"}) {
    const Json answer = driver.call(name, {{"path", "/"}});
    EXPECT_EQ(error_of(answer), "Comando " + name + " non trovato");
  }
  // The exact name is found, which shows the near misses failed on the name alone.
  EXPECT_EQ(driver.call("fs_exists", {{"path", "/"}})["ok"], true);
}

TEST(Driver, AnswersEveryCallBeforeExitingAtEndOfInput) {
  const auto folder = std::filesystem::temp_directory_path() / "morfanto-driver-test";
  std::filesystem::create_directories(folder);
  std::vector<std::string> ids;
  DriverClient driver;
  // Twenty calls are started without waiting, so finish closes input while they are in flight; the
  // exit status must be 0 and every answer must still arrive.
  for (int i = 0; i < 20; ++i) {
    const std::string path = (folder / ("f" + std::to_string(i))).string();
    std::ofstream(path) << "testo " << i;
    ids.push_back(driver.start("fs_read_text", {{"path", path}}));
  }
  EXPECT_EQ(driver.finish(), 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(driver.wait(ids[i])["ok"], "testo " + std::to_string(i));
  std::filesystem::remove_all(folder);
}

TEST(Driver, RawBodyCallsCarryTheirHeaders) {
  const auto path = std::filesystem::temp_directory_path() / "morfanto-driver-raw";
  DriverClient driver;
  const Json answer = driver.wait(
      driver.start_raw("fs_write_bytes", std::string("a\0b", 3), {{"X-Path", path.string()}}));
  EXPECT_EQ(answer["ok"], nullptr) << answer.dump();
  const Json read = driver.call("fs_read_bytes", {{"path", path.string()}});
  // The base64 of the three bytes written, showing the NUL survived the round trip.
  EXPECT_EQ(read["bytes_base64"], "YQBi");
  std::filesystem::remove(path);
}

TEST(Driver, ExitLineEndsAtOnceWithoutAnsweringLaterLines) {
  DriverClient driver;
  EXPECT_EQ(driver.call("kill_process", {{"id", "x"}})["ok"], nullptr);
  driver.send_line({{"exit", true}});
  EXPECT_EQ(driver.finish(), 0);
  // Only the earlier call's answer line is seen; the exit line gets none.
  EXPECT_EQ(driver.lines().size(), 1u);
}

}  // namespace
}  // namespace morfanto::test
