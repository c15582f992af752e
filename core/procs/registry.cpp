// RUNNING and CANCELLED, each with its own lock; nothing holds both at once.
#include "registry.hpp"

#include <signal.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace morfanto::procs {
namespace {

struct Running {
  std::mutex lock;
  std::unordered_multimap<JobId, pid_t> pids;
};

struct Cancelled {
  std::mutex lock;
  std::unordered_set<JobId> ids;
};

// Never destroyed, so that a late reader thread or the exit handler still finds them.
Running& running() {
  static Running* const instance = new Running;
  return *instance;
}

Cancelled& cancelled() {
  static Cancelled* const instance = new Cancelled;
  return *instance;
}

}  // namespace

void register_process(const JobId& id, pid_t pid) {
  Running& r = running();
  std::lock_guard guard(r.lock);
  r.pids.emplace(id, pid);
}

void unregister_process(const JobId& id, pid_t pid) {
  Running& r = running();
  std::lock_guard guard(r.lock);
  const auto [first, last] = r.pids.equal_range(id);
  const auto it =
      std::find_if(first, last, [pid](const auto& entry) { return entry.second == pid; });
  if (it != last) r.pids.erase(it);
}

void kill(const JobId& id) {
  {
    Cancelled& c = cancelled();
    std::lock_guard guard(c.lock);
    c.ids.insert(id);
  }
  Running& r = running();
  // The signal goes out under the lock, so the entry cannot be removed and its child reaped
  // in between.
  std::lock_guard guard(r.lock);
  const auto [first, last] = r.pids.equal_range(id);
  for (auto it = first; it != last; ++it) ::kill(it->second, SIGKILL);
}

void forget(const JobId& id) {
  // Entries in RUNNING belong to their runs, which always remove them; dropping them here would
  // leave a run that still goes on under the same id beyond reach of kill and the exit handler.
  Cancelled& c = cancelled();
  std::lock_guard guard(c.lock);
  c.ids.erase(id);
}

bool is_cancelled(const JobId& id) {
  Cancelled& c = cancelled();
  std::lock_guard guard(c.lock);
  return c.ids.contains(id);
}

std::vector<JobId> running_ids() {
  Running& r = running();
  std::lock_guard guard(r.lock);
  std::vector<JobId> ids;
  // Entries with the same id sit next to each other.
  for (const auto& [id, pid] : r.pids)
    if (ids.empty() || ids.back() != id) ids.push_back(id);
  return ids;
}

}  // namespace morfanto::procs
