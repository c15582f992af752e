// fs_temp_dir: a fresh temporary folder for the page's scratch files.
#include "file_commands.hpp"
#include "temp_dir.hpp"

namespace morfanto::commands::files {

Command fs_temp_dir_command() {
  return {"fs_temp_dir", RunsOn::Dispatcher, [](const Args& args) -> CommandResult {
            auto made = fs_temp_dir(args.text("prefix"));
            if (!made) return std::move(made).error();
            return Json(std::move(made).value());
          }};
}

}  // namespace morfanto::commands::files
