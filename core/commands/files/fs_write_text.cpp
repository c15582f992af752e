// fs_write_text: a text written as a whole file, errors named by its path.
#include "file_commands.hpp"
#include "file_errors.hpp"

namespace morfanto::commands::files {
namespace {

CommandResult fs_write_text(const std::string& path, const std::string& text) {
  if (Status written = write_whole_file(path, text); !written)
    return path_failure(path, written.error().message());
  return Json(nullptr);
}

}  // namespace

Command fs_write_text_command() {
  return {"fs_write_text", RunsOn::BlockingPool, [](const Args& args) {
            std::string path = args.text("path");
            return fs_write_text(path, args.text("text"));
          }};
}

}  // namespace morfanto::commands::files
