// Helpers for tests that run real child processes through the runner.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "procs/procs.hpp"

namespace morfanto::test {

using namespace procs;

// An id no other test in this process uses.
inline JobId fresh_id(const std::string& stem) {
  static std::atomic<int> counter{0};
  return stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// A request that runs a /bin/sh script; the script sees `args` as $1, $2, …
inline RunRequest shell(const JobId& id, const std::string& script,
                        std::vector<std::string> args = {}) {
  std::vector<std::string> all{"-c", script, "sh"};
  for (std::string& arg : args) all.push_back(std::move(arg));
  return RunRequest{id, "/bin/sh", std::move(all), {}, {}};
}

inline const std::string* failure_text(const RunOutcome& outcome) {
  return outcome.ok() ? nullptr : &outcome.error().message();
}

inline const RunSuccess* success_of(const RunOutcome& outcome) {
  return outcome.ok() ? &outcome.value() : nullptr;
}

inline bool is_success(const RunOutcome& outcome) { return outcome.ok(); }

inline std::string bytes_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

inline bool is_running(const JobId& id) {
  for (const JobId& running : running_ids())
    if (running == id) return true;
  return false;
}

// Polls a condition until it holds or a generous deadline passes.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// One run on a thread of its own. A run that never ends (a test failure) is left behind.
class BackgroundRun {
 public:
  explicit BackgroundRun(RunRequest request) : state_(std::make_shared<State>()) {
    state_->request = std::move(request);
    thread_ = std::thread([state = state_] {
      RunOutcome outcome = run(state->request);
      std::lock_guard lock(state->mutex);
      state->outcome = std::move(outcome);
      state->ended.notify_all();
    });
  }
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;
  ~BackgroundRun() {
    if (finished())
      thread_.join();
    else
      thread_.detach();
  }

  // The outcome once the run has ended, or nothing if it has not ended within the limit.
  std::optional<RunOutcome> wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::unique_lock lock(state_->mutex);
    state_->ended.wait_for(lock, limit, [&] { return state_->outcome.has_value(); });
    return state_->outcome;
  }

  bool finished() {
    std::lock_guard lock(state_->mutex);
    return state_->outcome.has_value();
  }

 private:
  struct State {
    RunRequest request;
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<RunOutcome> outcome;
  };
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace morfanto::test
