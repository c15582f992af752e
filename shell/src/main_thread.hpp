// Hands work to the GTK main thread. Every GTK and WebKit call belongs there, and a WebKit callback
// must not call back into WebKit before it returns, so even the main thread defers through here.
#pragma once

#include <functional>

namespace morfanto::shell {

void post_to_main(std::function<void()> task);

}  // namespace morfanto::shell
