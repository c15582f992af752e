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
  std::unordered_multimap<JobId, RunEntry::State*> entries;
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

RunEntry::RunEntry(const JobId& id) : id_(id) {
  Running& r = running();
  std::lock_guard guard(r.lock);
  r.entries.emplace(id_, &state_);
}

RunEntry::~RunEntry() { leave(); }

void RunEntry::attach(pid_t pid) {
  Running& r = running();
  std::lock_guard guard(r.lock);
  state_.pid = pid;
  // A kill that came while the child was being started found no process to signal: stop the
  // child now rather than let it run to an end whose outcome is "Annullato" anyway.
  if (state_.killed) ::kill(pid, SIGKILL);
}

bool RunEntry::leave() {
  Running& r = running();
  std::lock_guard guard(r.lock);
  if (entered_) {
    const auto [first, last] = r.entries.equal_range(id_);
    const auto it =
        std::find_if(first, last, [this](const auto& e) { return e.second == &state_; });
    if (it != last) r.entries.erase(it);
    entered_ = false;
  }
  return state_.killed;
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
  const auto [first, last] = r.entries.equal_range(id);
  for (auto it = first; it != last; ++it) {
    it->second->killed = true;
    if (it->second->pid > 0) ::kill(it->second->pid, SIGKILL);
  }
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
  for (const auto& [id, state] : r.entries)
    if (state->pid > 0 && (ids.empty() || ids.back() != id)) ids.push_back(id);
  return ids;
}

}  // namespace morfanto::procs
