// Test build only: a real file drag through the X server. A small source window offers URIs; the
// pointer is pressed on it and moved over the main view step by step, then released, so the
// view's own GTK drag signals fire as they do for a drag from a file manager.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "main_window.hpp"

namespace morfanto::shell::e2e {

struct PointerStep {
  int x, y;  // in the view's logical pixels
};

// Released over the last step, or back on the source (a drag that leaves the view). Each step is
// taken once the view has seen the pointer at the one before, so the drop lands on the last step.
void drag_with_pointer(MainWindow& main, std::vector<std::string> uris,
                       std::vector<PointerStep> steps, bool release_on_source,
                       std::function<void()> done);

}  // namespace morfanto::shell::e2e
