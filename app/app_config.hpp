// Start-up's first step: the compiled-in configuration, built on a thread with a large stack.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "common/result.hpp"
#include "config/app_context.hpp"

namespace morfanto {

// The configuration, or why it could not be built; start-up writes the error's message to
// standard error and exits with status 101.
using BuiltConfig = Result<config::AppContext>;

inline constexpr std::size_t config_thread_stack_size = 8 * 1024 * 1024;

// run::inner over the embedded front-end files, on a thread of its own with an 8 MiB stack.
BuiltConfig build_app_config();

// Runs `build` on a new thread with an 8 MiB stack and waits for it. A thread that cannot be
// created, or a build that throws, gives an Error.
BuiltConfig build_on_config_thread(const std::function<config::AppContext()>& build);

}  // namespace morfanto
