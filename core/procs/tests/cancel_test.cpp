// Cancellation, the registry of running children, and runs that share one id.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

#include "procs/tests/run_helpers.hpp"

namespace morfanto::test {

using namespace procs;
namespace {

std::filesystem::path temp_path(const std::string& stem) {
  return std::filesystem::temp_directory_path() /
         (stem + "-" + std::to_string(::getpid()) + "-" + fresh_id("f"));
}

// A request that prints "ready" on standard output and then sleeps; `ready` turns true once the
// line has come, so the child is registered by then.
RunRequest ready_then_sleep(const JobId& id, std::shared_ptr<std::atomic<bool>> ready) {
  RunRequest request = shell(id, "echo ready; exec sleep 600");
  request.on_output_line = [ready](const std::string&) { *ready = true; };
  return request;
}

TEST(CancelTest, KillBeforeTheRunStartsNothingUntilForget) {
  const JobId id = fresh_id("never-ran");
  const std::filesystem::path marker = temp_path("morfanto-procs-marker");
  const RunRequest request = shell(id, "touch \"$1\"", {marker.string()});

  kill(id);
  EXPECT_TRUE(is_cancelled(id));
  const RunOutcome cancelled = run(request);
  ASSERT_NE(failure_text(cancelled), nullptr);
  EXPECT_EQ(*failure_text(cancelled), "Annullato");
  EXPECT_FALSE(std::filesystem::exists(marker));

  forget(id);
  EXPECT_FALSE(is_cancelled(id));
  const RunOutcome after_forget = run(request);
  EXPECT_TRUE(is_success(after_forget));
  EXPECT_TRUE(std::filesystem::exists(marker));
  std::filesystem::remove(marker);
}

TEST(CancelTest, KillDuringTheRunEndsItWithAnnullato) {
  const JobId id = fresh_id("sleeper");
  BackgroundRun sleeper(RunRequest{id, "/bin/sleep", {"600"}, {}, {}});
  ASSERT_TRUE(eventually([&] { return is_running(id); }));
  EXPECT_FALSE(sleeper.finished());

  kill(id);
  const std::optional<RunOutcome> outcome = sleeper.wait();
  ASSERT_TRUE(outcome.has_value()) << "the killed child did not end";
  ASSERT_NE(failure_text(*outcome), nullptr);
  EXPECT_EQ(*failure_text(*outcome), "Annullato");
  EXPECT_FALSE(is_running(id));
  forget(id);
}

TEST(CancelTest, CancellationAfterTheChildExitedWellStillGivesAnnullato) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "not cancelled");
    const JobId id = fresh_id("late");
    const std::filesystem::path fifo = temp_path("morfanto-procs-fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // The shell exits with status 0 at once; its background cat keeps the error stream open
    // until this test writes to the FIFO, so the run is held after its wait.
    auto ready = std::make_shared<std::atomic<bool>>(false);
    RunRequest request = shell(id, "cat \"$1\" >/dev/null & echo ready; exit 0", {fifo.string()});
    request.on_output_line = [ready](const std::string&) { *ready = true; };
    BackgroundRun late(request);

    ASSERT_TRUE(eventually([&] { return ready->load(); }));
    ASSERT_TRUE(eventually([&] { return !is_running(id); }));  // the child has been waited for
    if (cancel) kill(id);

    int writer = -1;
    ASSERT_TRUE(
        eventually([&] { return (writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
    ::close(writer);
    const std::optional<RunOutcome> outcome = late.wait();
    ASSERT_TRUE(outcome.has_value());
    if (cancel) {
      ASSERT_NE(failure_text(*outcome), nullptr);
      EXPECT_EQ(*failure_text(*outcome), "Annullato");
    } else {
      EXPECT_TRUE(is_success(*outcome)) << *failure_text(*outcome);
    }
    forget(id);
    std::filesystem::remove(fifo);
  }
}

TEST(CancelTest, OneKillReachesEveryRunUnderTheSameId) {
  const JobId id = fresh_id("enc-libx264");
  auto first_ready = std::make_shared<std::atomic<bool>>(false);
  auto second_ready = std::make_shared<std::atomic<bool>>(false);
  BackgroundRun first(ready_then_sleep(id, first_ready));
  BackgroundRun second(ready_then_sleep(id, second_ready));
  ASSERT_TRUE(eventually([&] { return first_ready->load() && second_ready->load(); }));
  const std::vector<JobId> ids = running_ids();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1);

  kill(id);
  for (BackgroundRun* run : {&first, &second}) {
    const std::optional<RunOutcome> outcome = run->wait();
    ASSERT_TRUE(outcome.has_value()) << "a run under the shared id was not killed";
    ASSERT_NE(failure_text(*outcome), nullptr);
    EXPECT_EQ(*failure_text(*outcome), "Annullato");
  }
  EXPECT_FALSE(is_running(id));
  forget(id);
}

TEST(CancelTest, AKilledRunAnswersAnnullatoAfterAnotherRunUnderItsIdForgotIt) {
  const JobId id = fresh_id("ffmpeg-pass");
  const std::filesystem::path fifo = temp_path("morfanto-procs-fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // The held run's background cat keeps its error stream open until this test writes to the
  // FIFO, so that run ends only after the other run has ended and its caller has forgotten the id.
  auto held_ready = std::make_shared<std::atomic<bool>>(false);
  RunRequest held_request =
      shell(id, "cat \"$1\" >/dev/null & echo ready; exec sleep 600", {fifo.string()});
  held_request.on_output_line = [held_ready](const std::string&) { *held_ready = true; };
  BackgroundRun held(held_request);
  auto other_ready = std::make_shared<std::atomic<bool>>(false);
  BackgroundRun other(ready_then_sleep(id, other_ready));
  ASSERT_TRUE(eventually([&] { return held_ready->load() && other_ready->load(); }));

  kill(id);
  const std::optional<RunOutcome> first = other.wait();
  ASSERT_TRUE(first.has_value());
  ASSERT_NE(failure_text(*first), nullptr);
  EXPECT_EQ(*failure_text(*first), "Annullato");
  forget(id);  // as the command body of the first run does
  EXPECT_FALSE(held.finished());

  int writer = -1;
  ASSERT_TRUE(
      eventually([&] { return (writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
  ::close(writer);
  const std::optional<RunOutcome> second = held.wait();
  ASSERT_TRUE(second.has_value());
  ASSERT_NE(failure_text(*second), nullptr);
  EXPECT_EQ(*failure_text(*second), "Annullato");
  EXPECT_FALSE(is_cancelled(id));
  std::filesystem::remove(fifo);
}

TEST(CancelTest, ARunEndingUnderASharedIdLeavesTheOtherRunRegistered) {
  const JobId id = fresh_id("probe-/media/film.mkv");
  auto ready = std::make_shared<std::atomic<bool>>(false);
  BackgroundRun longer(ready_then_sleep(id, ready));
  ASSERT_TRUE(eventually([&] { return ready->load(); }));

  // The shorter run ends and its caller forgets the id, as command bodies do.
  EXPECT_TRUE(is_success(run(shell(id, "exit 0"))));
  forget(id);
  EXPECT_TRUE(is_running(id));

  kill(id);
  const std::optional<RunOutcome> outcome = longer.wait();
  ASSERT_TRUE(outcome.has_value()) << "the longer run could no longer be killed";
  ASSERT_NE(failure_text(*outcome), nullptr);
  EXPECT_EQ(*failure_text(*outcome), "Annullato");
  forget(id);
}

}  // namespace
}  // namespace morfanto::test
