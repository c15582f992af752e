// fs_mkdirp: a folder with its missing parents.
#include "file_commands.hpp"
#include "make_folders.hpp"

namespace morfanto::commands::files {

namespace {

CommandResult fs_mkdirp(const std::string& path) {
  if (Status made = make_folders(path); !made) return std::move(made).error();
  return Json(nullptr);
}

}  // namespace

Command fs_mkdirp_command() {
  return {"fs_mkdirp", RunsOn::Dispatcher,
          [](const Args& args) { return fs_mkdirp(args.text("path")); }};
}

}  // namespace morfanto::commands::files
