// Hands work to the GTK main thread. Every GTK and WebKit call belongs there, and a WebKit callback
// must not call back into WebKit before it returns, so even the main thread defers through here.
#pragma once

#include <functional>

namespace morfanto::shell {

// Any thread. Tasks run on the main thread in the order they were posted, never inside this call.
// Everything posted before a main-loop turn runs in that turn, as one batch, at the priority of
// I/O completions: answers and channel messages reach the page while it animates and the machine
// is busy, when idle-priority work would wait behind every redraw.
void post_to_main(std::function<void()> task);

}  // namespace morfanto::shell
