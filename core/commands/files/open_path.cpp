// open_path: opens a file with the desktop's default application for it.
#include "desktop.hpp"
#include "file_commands.hpp"

namespace morfanto::commands::files {

Command open_path_command() {
  return {"open_path", RunsOn::Dispatcher, [](const Args& args) {
            return start_detached(open_with_default_application, args.text("path"));
          }};
}

}  // namespace morfanto::commands::files
