// Placeholder until the runner lands.
#include "procs.hpp"

namespace morfanto::procs {
// Every request fails with the same text before any program starts or any registry entry is made;
// kill and forget do nothing.
RunOutcome run(const RunRequest&) { return RunFailure{"non disponibile"}; }
void kill(const JobId&) {}
void forget(const JobId&) {}
bool is_cancelled(const JobId&) { return false; }
std::vector<JobId> running_ids() { return {}; }
std::string sidecar(std::string_view name) { return std::string(name); }
std::string_view sidecar_suffix() { return MORFANTO_SIDECAR_SUFFIX; }
}  // namespace morfanto::procs
