#include "make_folders.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "common/os_error.hpp"
#include "common/path.hpp"
#include "common/text.hpp"
#include "file_errors.hpp"

namespace morfanto::commands::files {
namespace {

bool is_folder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Returns 0 or the errno of the failure.
int make_folders_errno(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  int error = errno;
  if (error == ENOENT) {
    const std::string parent = parent_of(path);
    if (!parent.empty()) {
      if (const int parent_error = make_folders_errno(parent); parent_error != 0)
        return parent_error;
      if (::mkdir(path.c_str(), 0777) == 0) return 0;
      error = errno;
    }
  }
  // Another caller may have made it meanwhile; an existing file of the name stays an error.
  return is_folder(path) ? 0 : error;
}

}  // namespace

Status make_folders(const std::string& path) {
  if (has_nul(path)) return Error(std::string(nul_in_file_name));
  if (const int error = make_folders_errno(path); error != 0) return os_error(error);
  return Unit{};
}

}  // namespace morfanto::commands::files
