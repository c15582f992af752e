/*
 * Runs a detached, never-destroyed worker pool. for_ranges cuts [0, count) into pieces of grain
 * and queues one shared Batch once per helper. The caller works through pieces too, then waits
 * until the done counter reaches pieces. The first exception any piece throws is rethrown in the
 * caller.
 */
#include "parallel/thread_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace morfanto::native::parallel {
namespace {

// One for_ranges call. Workers that reach it after its last piece was taken find nothing to do and
// never touch the body, which lives in the caller's frame.
struct Batch {
  const std::function<void(std::size_t, std::size_t)>* body = nullptr;
  std::size_t count = 0;
  std::size_t grain = 1;
  std::size_t pieces = 0;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;

  // Takes pieces until none is left.
  void work() {
    for (;;) {
      // Each piece index is handed out once; workers that draw an index past the end stop.
      const std::size_t piece = next.fetch_add(1, std::memory_order_relaxed);
      if (piece >= pieces) return;
      const std::size_t begin = piece * grain;
      // The last piece may be shorter: count 10, grain 4 gives 0–4, 4–8, 8–10.
      const std::size_t end = std::min(count, begin + grain);
      try {
        (*body)(begin, end);
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        // Only the first exception is kept.
        if (!failure) failure = std::current_exception();
      }
      // done counts pieces whose body threw as well, so the caller's wait always ends.
      if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces) done.notify_all();
    }
  }
};

class Pool {
 public:
  Pool() {
    // hardware_concurrency may return 0.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // The caller always works too, so one worker fewer than cores keeps every core busy.
    workers_ = std::max(1u, cores - 1);
    for (unsigned i = 0; i < workers_; ++i) std::thread([this] { serve(); }).detach();
  }

  std::size_t workers() const { return workers_; }

  void offer(const std::shared_ptr<Batch>& batch, std::size_t helpers) {
    {
      std::lock_guard lock(mutex_);
      // One queue entry per helper. An entry popped after its batch has finished only calls work,
      // which returns at once; the shared_ptr keeps the Batch alive until then.
      for (std::size_t i = 0; i < helpers; ++i) queue_.push_back(batch);
    }
    if (helpers == 1) {
      wake_.notify_one();
    } else {
      wake_.notify_all();
    }
  }

 private:
  void serve() {
    for (;;) {
      std::shared_ptr<Batch> batch;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !queue_.empty(); });
        batch = std::move(queue_.front());
        queue_.pop_front();
      }
      batch->work();
    }
  }

  unsigned workers_ = 1;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Batch>> queue_;
};

// Never destroyed: its workers wait for work until the process ends.
Pool& pool() {
  static Pool* const instance = new Pool();
  return *instance;
}

}  // namespace

std::size_t thread_count() { return pool().workers() + 1; }

std::size_t grain_for(std::size_t count, std::size_t minimum) {
  const std::size_t pieces = thread_count() * 4;
  // e.g. 8 threads make 32 pieces; for a count of 1,000,000 that is 31250 each, but a minimum of
  // 131072 wins, giving 8 pieces.
  return std::max({std::size_t{1}, minimum, (count + pieces - 1) / pieces});
}

void for_ranges(std::size_t count, std::size_t grain,
                const std::function<void(std::size_t, std::size_t)>& body) {
  if (count == 0) return;
  grain = std::max<std::size_t>(grain, 1);
  // Ceiling division that cannot overflow the way count + grain - 1 could.
  const std::size_t pieces = (count - 1) / grain + 1;
  // A single piece runs inline, without touching the pool.
  if (pieces == 1) {
    body(0, count);
    return;
  }
  auto batch = std::make_shared<Batch>();
  batch->body = &body;
  batch->count = count;
  batch->grain = grain;
  batch->pieces = pieces;
  // At most pieces - 1 helpers, since the caller takes pieces itself.
  pool().offer(batch, std::min(pieces - 1, pool().workers()));
  batch->work();
  // Loops because wait returns only once done differs from seen, and it may also wake spuriously.
  for (std::size_t seen = batch->done.load(std::memory_order_acquire); seen < pieces;
       seen = batch->done.load(std::memory_order_acquire)) {
    batch->done.wait(seen, std::memory_order_acquire);
  }
  // Rethrown only after every piece has completed, so body is no longer being called.
  if (batch->failure) std::rethrow_exception(batch->failure);
}

}  // namespace morfanto::native::parallel
