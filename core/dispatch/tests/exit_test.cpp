// The exit event kills the children that the runner has started.
#include <gtest/gtest.h>

#include "dispatch/dispatch.hpp"
#include "procs/procs.hpp"
#include "procs/tests/run_helpers.hpp"

namespace morfanto {
namespace {

using test::eventually;
using test::is_running;

TEST(ExitTest, TheExitEventKillsARunningFfmpeg) {
  const procs::JobId id = test::fresh_id("exit-ffmpeg");
  // Read at its own frame rate, the ten-minute source keeps ffmpeg busy for ten minutes.
  test::BackgroundRun conversion(
      procs::RunRequest{id,
                        "ffmpeg",
                        {"-hide_banner", "-nostdin", "-re", "-f", "lavfi", "-i",
                         "testsrc=duration=600:size=64x64:rate=5", "-f", "null", "-"},
                        {},
                        {}});
  ASSERT_TRUE(eventually([&] { return is_running(id); }));

  on_exit(RunEvent::Other);
  EXPECT_TRUE(is_running(id));
  EXPECT_FALSE(procs::is_cancelled(id));

  on_exit(RunEvent::Exit);
  const std::optional<procs::RunOutcome> outcome = conversion.wait(std::chrono::seconds(60));
  ASSERT_TRUE(outcome.has_value()) << "ffmpeg was not killed";
  ASSERT_NE(test::failure_text(*outcome), nullptr);
  EXPECT_EQ(*test::failure_text(*outcome), "Annullato");
  EXPECT_FALSE(is_running(id));
  procs::forget(id);
}

}  // namespace
}  // namespace morfanto
