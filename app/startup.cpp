#include "startup.hpp"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "app_config.hpp"
#include "common/file_size_limit.hpp"
#include "dispatch/dispatch.hpp"
#include "shell_api.hpp"

namespace morfanto {
namespace {

[[noreturn]] void fail_start(const std::string& message) {
  std::cerr << message << '\n';
  std::cerr.flush();
  std::exit(101);
}

}  // namespace

namespace lib {

void run() {
  std::unique_ptr<AppBuilder> builder = default_app_builder();
  builder->plugin(dialog_plugin());
  builder->command_handler(dispatch_command);
  BuiltConfig built = build_app_config();
  if (!built) fail_start(built.error().message());
  config::AppContext context = std::move(built).value();
  std::unique_ptr<ShellApp> app;
  try {
    app = builder->build(std::move(context));
  } catch (const std::exception& e) {
    fail_start(std::string("errore all'avvio di Morfanto: ") + e.what());
  }
  app->run(on_exit);
  std::abort();  // the shell ends the process when the application exits
}

}  // namespace lib

void main() {
  // A shell's `ulimit -f` would otherwise kill the window in the middle of a write.
  fail_writes_past_file_size_limit();
  lib::run();
}

}  // namespace morfanto
