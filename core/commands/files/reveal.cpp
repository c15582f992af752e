// reveal: shows a file in the desktop's file manager.
#include "desktop.hpp"
#include "file_commands.hpp"

namespace morfanto::commands::files {

Command reveal_command() {
  return {"reveal", RunsOn::Dispatcher,
          [](const Args& args) { return start_detached(show_in_file_manager, args.text("path")); }};
}

}  // namespace morfanto::commands::files
