// Children of the real dispatcher: they end with the driver however it ends, and every run under
// a cancelled id answers "Annullato".
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "driver_client.hpp"
#include "media_test_folder.hpp"
#include "proc_files.hpp"

namespace morfanto::test {
namespace {

// Read at its own pace, the hour-long source keeps ffmpeg busy for an hour.
Json hour_long_run(const std::string& id) {
  return {{"id", id},
          {"args", concat(ffmpeg_prefix(),
                          {"-re", "-f", "lavfi", "-i", "sine=duration=3600", "-f", "null", "-"})},
          {"onProgress", "canale"}};
}

// Polls until the condition holds or the generous deadline passes.
template <typename Condition>
bool eventually(Condition condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(MediaChildren, FfmpegEndsWhenTheDriverIsKilled) {
  // Orphans of the driver come to this process, so their end can be waited for.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  DriverClient driver;
  const std::string call = driver.start("ffmpeg_run", hour_long_run("orfano"));
  std::vector<pid_t> ffmpeg;
  ASSERT_TRUE(eventually([&] {
    ffmpeg = test::children_named(driver.pid(), "ffmpeg");
    return !ffmpeg.empty() && !driver.messages(call).empty();
  }));
  ASSERT_EQ(ffmpeg.size(), 1u);

  ASSERT_EQ(::kill(driver.pid(), SIGKILL), 0);
  int status = 0;
  const bool ended =
      eventually([&] { return ::waitpid(ffmpeg[0], &status, WNOHANG) == ffmpeg[0]; });
  if (!ended) {
    ::kill(ffmpeg[0], SIGKILL);
    ::waitpid(ffmpeg[0], nullptr, 0);
  }
  ASSERT_TRUE(ended) << "ffmpeg outlived the driver";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

TEST(MediaChildren, TwoRunsUnderOneIdBothAnswerAnnullato) {
  DriverClient driver;
  const std::string first = driver.start("ffmpeg_run", hour_long_run("doppio"));
  const std::string second = driver.start("ffmpeg_run", hour_long_run("doppio"));
  ASSERT_TRUE(eventually([&] {
    return test::children_named(driver.pid(), "ffmpeg").size() == 2 &&
           !driver.messages(first).empty() && !driver.messages(second).empty();
  }));

  EXPECT_TRUE(driver.call("kill_process", {{"id", "doppio"}})["ok"].is_null());
  EXPECT_EQ(error_of(driver.wait(first, std::chrono::seconds(60))), "Annullato");
  EXPECT_EQ(error_of(driver.wait(second, std::chrono::seconds(60))), "Annullato");
  // Both runs' callers have forgotten the id: a new run under it goes ahead.
  const Json version = driver.call("ffmpeg_text", {{"id", "doppio"}, {"args", {"-version"}}});
  EXPECT_EQ(error_of(version), "");
}

}  // namespace
}  // namespace morfanto::test
