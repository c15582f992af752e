#include "spawner.hpp"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace morfanto {
namespace {

// Blocks every signal on this thread for its lifetime, so a thread created meanwhile starts so.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous_);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

class Spawner {
 public:
  // Throws std::system_error when the thread cannot be created.
  Spawner() {
    // No handler of this process ever runs on the spawner thread, so none can run in a child
    // between its fork and the point where it resets them.
    const AllSignalsBlocked blocked;
    std::thread(&Spawner::serve, this).detach();
  }

  Launched submit(const ExecPlan& plan) {
    Job job{&plan, std::nullopt};
    std::unique_lock lock(lock_);
    jobs_.push_back(&job);
    queued_.notify_one();
    finished_.wait(lock, [&] { return job.outcome.has_value(); });
    return *job.outcome;
  }

 private:
  struct Job {
    const ExecPlan* plan;
    std::optional<Launched> outcome;
  };

  [[noreturn]] void serve() {
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock lock(lock_);
        queued_.wait(lock, [&] { return !jobs_.empty(); });
        job = jobs_.front();
        jobs_.pop_front();
      }
      const Launched outcome = fork_and_exec(*job->plan);
      {
        std::lock_guard lock(lock_);
        job->outcome = outcome;
      }
      finished_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  std::deque<Job*> jobs_;
};

// Made on first use and never destroyed: its thread runs until the process ends. A failed
// creation is tried again on the next start.
// Gives the spawner, or sets `error` and gives null.
Spawner* spawner(int& error) {
  static std::mutex creation;
  static Spawner* instance = nullptr;
  std::lock_guard guard(creation);
  if (instance == nullptr) {
    try {
      instance = new Spawner;
    } catch (const std::system_error& e) {
      error = e.code().value() != 0 ? e.code().value() : EAGAIN;
    } catch (const std::bad_alloc&) {
      error = ENOMEM;
    }
  }
  return instance;
}

}  // namespace

Launched fork_on_spawner_thread(const ExecPlan& plan) {
  int error = 0;
  Spawner* const instance = spawner(error);
  if (instance == nullptr) return Launched{.error = error};
  return instance->submit(plan);
}

}  // namespace morfanto
