// A thread that computes one result, for the readers of a run.
#pragma once

#include <future>
#include <thread>

namespace morfanto::procs {

template <typename Result>
class ReaderThread {
 public:
  // Throws std::system_error when no thread can be created; the body is dropped then.
  template <typename Body>
  explicit ReaderThread(Body body) {
    std::packaged_task<Result()> task(std::move(body));
    result_ = task.get_future();
    thread_ = std::thread(std::move(task));
  }
  ReaderThread(const ReaderThread&) = delete;
  ReaderThread& operator=(const ReaderThread&) = delete;
  ~ReaderThread() {
    if (thread_.joinable()) thread_.join();
  }

  // Waits for the thread; a body that ended abnormally gives an empty result.
  Result join() {
    thread_.join();
    try {
      return result_.get();
    } catch (...) {
      return Result{};
    }
  }

  // Lets the thread end by itself; its result is not used.
  void detach() { thread_.detach(); }

 private:
  std::future<Result> result_;
  std::thread thread_;
};

}  // namespace morfanto::procs
