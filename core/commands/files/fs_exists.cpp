// fs_exists: whether a path names anything, symbolic links followed.
#include <sys/stat.h>

#include "file_commands.hpp"
#include "file_errors.hpp"

namespace morfanto::commands::files {
namespace {

CommandResult fs_exists(const std::string& path) {
  struct stat info;
  return Json(!has_nul(path) && ::stat(path.c_str(), &info) == 0);
}

}  // namespace

Command fs_exists_command() {
  return {"fs_exists", RunsOn::Dispatcher,
          [](const Args& args) { return fs_exists(args.text("path")); }};
}

}  // namespace morfanto::commands::files
