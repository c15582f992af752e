#include "blocking_pool.hpp"

#include <chrono>
#include <system_error>
#include <thread>

namespace morfanto {
namespace {
// An idle thread that waits this long without work ends.
constexpr auto idle_lifetime = std::chrono::seconds(10);
}  // namespace

BlockingPool& BlockingPool::shared() {
  // Never destroyed: detached workers may still hold it while the process ends.
  static auto* pool = new BlockingPool;
  return *pool;
}

bool BlockingPool::submit(Job job) {
  std::unique_lock lock(mutex_);
  if (idle_ > static_cast<int>(queue_.size())) {
    queue_.push_back(std::move(job));
    wake_.notify_one();
    return true;
  }
  lock.unlock();
  try {
    std::thread([this, job = std::move(job)]() mutable {
      job();
      job = nullptr;
      work();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void BlockingPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    const bool woken = wake_.wait_for(lock, idle_lifetime, [&] { return !queue_.empty(); });
    --idle_;
    if (!woken) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
  }
}

}  // namespace morfanto
