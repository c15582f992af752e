// run_side with real processes: exit statuses, standard error, copies, and the processes a
// command leaves behind (waited for, their CPU time counted, killed when they stay too long).
#include "side_run.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "temporary_folder.hpp"

namespace morfanto::bench {
namespace {

using namespace std::chrono_literals;

std::string text_of(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Shell arithmetic in a loop: a fixed amount of work, all of it CPU.
constexpr const char* busy_loop = "i=0; while [ $i -lt 200000 ]; do i=$((i+1)); done";

TEST(SideRun, SucceedsWhenEveryCopyExitsWithZero) {
  const RunSample sample = run_side({"true"}, 1);
  EXPECT_EQ(sample.failure, "");
  EXPECT_GE(sample.wall_seconds, 0);
  EXPECT_EQ(sample.killed_leftovers, 0);
}

TEST(SideRun, FailureNamesHowTheCommandEndedAndWhatItSaid) {
  const struct {
    std::vector<std::string> argv;
    std::string expected;
  } cases[] = {
      {{"sh", "-c", "echo 'no input' >&2; exit 3"}, "sh exited with status 3:\nno input"},
      {{"sh", "-c", "kill -TERM $$"}, "sh ended by signal Terminated"},
      {{"morfanto-no-such-program"}, "cannot start morfanto-no-such-program: "},
  };
  for (const auto& c : cases) {
    const RunSample sample = run_side(c.argv, 1);
    EXPECT_TRUE(sample.failure.starts_with(c.expected)) << sample.failure;
  }
}

TEST(SideRun, StartsEveryCopy) {
  morfanto::test::TemporaryFolder folder("bench-pair-");
  const std::string log = folder.file("log");
  const RunSample sample = run_side({"sh", "-c", "echo run >> '" + log + "'"}, 3);
  EXPECT_EQ(sample.failure, "");
  EXPECT_EQ(text_of(log), "run\nrun\nrun\n");
}

TEST(SideRun, WaitsForWhatACommandLeavesBehindAndCountsItsTime) {
  morfanto::test::TemporaryFolder folder("bench-pair-");
  const std::string mark = folder.file("mark");
  const RunSample inline_work = run_side({"sh", "-c", busy_loop}, 1);
  const RunSample left_behind = run_side(
      {"sh", "-c", std::string("(") + busy_loop + "; echo done > '" + mark + "') & exit 0"}, 1);
  ASSERT_EQ(inline_work.failure, "");
  ASSERT_EQ(left_behind.failure, "");
  EXPECT_EQ(text_of(mark), "done\n");
  ASSERT_GT(inline_work.cpu_seconds, 0.01);
  // Uncounted, the orphan's loop would leave only the shell's start-up, a thousandth of it.
  EXPECT_GT(left_behind.cpu_seconds, inline_work.cpu_seconds / 2);
}

TEST(SideRun, KillsWhatOutstaysTheLingerTime) {
  const RunSample sample = run_side({"sh", "-c", "sleep 600 & exit 0"}, 1, 200ms);
  EXPECT_EQ(sample.failure, "");
  EXPECT_GE(sample.killed_leftovers, 1);
}

}  // namespace
}  // namespace morfanto::bench
