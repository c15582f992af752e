#include "main_thread.hpp"

#include <glib.h>

#include <mutex>
#include <utility>
#include <vector>

namespace morfanto::shell {
namespace {

using Task = std::function<void()>;

struct MainQueue {
  std::mutex mutex;
  std::vector<Task> tasks;
  bool drain_pending = false;  // a source that will run `tasks` is attached
};

// Never destroyed: worker threads may still post while the process exits.
MainQueue& main_queue() {
  static auto* queue = new MainQueue;
  return *queue;
}

gboolean drain(gpointer) {
  MainQueue& queue = main_queue();
  std::vector<Task> batch;
  {
    std::lock_guard lock(queue.mutex);
    batch.swap(queue.tasks);
    queue.drain_pending = false;
  }
  // A task that posts again lands in a new batch, on a later turn.
  for (Task& task : batch) task();
  return G_SOURCE_REMOVE;
}

}  // namespace

void post_to_main(std::function<void()> task) {
  MainQueue& queue = main_queue();
  bool attach = false;
  {
    std::lock_guard lock(queue.mutex);
    queue.tasks.push_back(std::move(task));
    attach = !std::exchange(queue.drain_pending, true);
  }
  if (attach) g_idle_add_full(G_PRIORITY_DEFAULT, drain, nullptr, nullptr);
}

}  // namespace morfanto::shell
