// Test build only: answers the file dialog that is showing as a user would, and reports how it
// was set up (title, mode, filters and their patterns).
#pragma once

#include <functional>

#include "dispatch/call.hpp"

namespace morfanto::shell::e2e {

// `request`: {"response": "accept" | "cancel" | "none", "paths": [...], "selectAllOf": n}: the
// paths are selected (open) or the one path is typed in (save); with selectAllOf, every row of the
// folder is selected once it lists n files. "none" only reports the set-up. `done` gets {"found":
// false} when no dialog is showing, else the dialog's set-up once it has been answered.
void answer_file_dialog(const Json& request, std::function<void(Json)> done);

}  // namespace morfanto::shell::e2e
