// The pool that runs blocking command bodies. It grows on demand, so a long conversion never holds
// back a probe or a file read, and keeps a few idle threads warm for the next calls.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace morfanto {

class BlockingPool {
 public:
  using Job = std::function<void()>;

  static BlockingPool& shared();

  // Runs the job on an idle thread or a new one. Returns false if no thread could be had; the job
  // has not run then.
  bool submit(Job job);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  int idle_ = 0;
};

}  // namespace morfanto
