// What the core needs of a desktop shell: an application builder that takes the dialog service,
// one command handler and the compiled-in configuration, and an application it builds, run with
// an event callback. The window system lives behind this interface; the core never sees it.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "config/app_context.hpp"
#include "dispatch/call.hpp"
#include "dispatch/dispatch.hpp"

namespace morfanto {

// Receives every command call; returns whether it took it (an untaken call is rejected by the
// shell with its own text).
using CommandHandler = std::function<bool(CommandCall)>;
using RunEventCallback = std::function<void(RunEvent)>;

// The shell's own failure to build the application (no display, a web view that can't be made).
class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A service the shell offers to the page beside the application's commands.
class ShellPlugin {
 public:
  virtual ~ShellPlugin() = default;
  virtual std::string_view name() const = 0;
};

class ShellApp {
 public:
  virtual ~ShellApp() = default;
  // Runs the event loop. When the application exits, delivers the exit event to the callback and
  // ends the process; calls still in flight are not answered.
  [[noreturn]] virtual void run(RunEventCallback on_event) = 0;
};

class AppBuilder {
 public:
  virtual ~AppBuilder() = default;
  virtual AppBuilder& plugin(std::unique_ptr<ShellPlugin> plugin) = 0;
  virtual AppBuilder& command_handler(CommandHandler handler) = 0;
  // Throws ShellError when the application cannot be built.
  virtual std::unique_ptr<ShellApp> build(config::AppContext context) = 0;
};

// Provided by the shell library the executable links.
std::unique_ptr<AppBuilder> default_app_builder();
// The shell's open and save dialogs, offered to the page.
std::unique_ptr<ShellPlugin> dialog_plugin();

}  // namespace morfanto
