// fs_size and fs_exists: a path's metadata, symbolic links followed.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "file_bodies.hpp"
#include "file_errors.hpp"
#include "common/text.hpp"

namespace morfanto::commands {

CommandResult fs_size(const std::string& path) {
  // Rejected before stat, since c_str would end the name at the NUL.
  if (has_nul(path)) return Failure{std::string(nul_in_file_name)};
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return Failure{system_error_text(errno)};
  return Json(static_cast<std::uint64_t>(info.st_size));
}

// Never fails: a NUL in the path, a missing target, a dangling link or any stat error all answer
// false.
CommandResult fs_exists(const std::string& path) {
  struct stat info;
  return Json(!has_nul(path) && ::stat(path.c_str(), &info) == 0);
}

}  // namespace morfanto::commands
