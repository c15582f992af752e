// fs_remove: a file, a symbolic link, or a folder with everything in it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/text.hpp"
#include "file_commands.hpp"
#include "file_errors.hpp"

namespace morfanto::commands::files {

namespace {

CommandResult fs_remove(const std::string& path) {
  struct stat info;
  // Nothing to remove when the path (or a link's target) cannot be reached.
  if (has_nul(path) || ::stat(path.c_str(), &info) != 0) return Json(nullptr);
  if (S_ISDIR(info.st_mode)) {
    // remove_all never follows symbolic links: a link to a folder, at the top or inside, loses
    // only the link.
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) return Error(system_error_text(error.value()));
    return Json(nullptr);
  }
  if (::unlink(path.c_str()) != 0) return Error(system_error_text(errno));
  return Json(nullptr);
}

}  // namespace

Command fs_remove_command() {
  return {"fs_remove", RunsOn::BlockingPool,
          [](const Args& args) { return fs_remove(args.text("path")); }};
}

}  // namespace morfanto::commands::files
