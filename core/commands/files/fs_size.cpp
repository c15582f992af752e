// fs_size: a file's size in bytes, symbolic links followed.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "common/text.hpp"
#include "file_commands.hpp"
#include "file_errors.hpp"

namespace morfanto::commands::files {
namespace {

CommandResult fs_size(const std::string& path) {
  // Checked before stat because c_str would cut the name at the NUL and stat a shorter path.
  if (has_nul(path)) return Error(std::string(nul_in_file_name));
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return Error(system_error_text(errno));
  // stat follows symbolic links, so a link answers its target's size and a dangling link fails.
  return Json(static_cast<std::uint64_t>(info.st_size));
}

}  // namespace

Command fs_size_command() {
  return {"fs_size", RunsOn::Dispatcher,
          [](const Args& args) { return fs_size(args.text("path")); }};
}

}  // namespace morfanto::commands::files
