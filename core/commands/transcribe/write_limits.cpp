/*
 * Guesses after the fact why a file's writes stopped, from the process's file size limit and the
 * free space of the file's folder.
 */
#include "write_limits.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <filesystem>

#include "common/text.hpp"

namespace morfanto::commands::transcribe {

std::optional<std::string> write_stopped_by(const std::string& path) {
  struct stat info {};
  rlimit limit{};
  // The soft limit is compared, and an unlimited limit is skipped; a file of exactly the limit's
  // size counts as stopped.
  if (::stat(path.c_str(), &info) == 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
      limit.rlim_cur != RLIM_INFINITY && static_cast<rlim_t>(info.st_size) >= limit.rlim_cur)
    return system_error_text(EFBIG);
  // The folder, since the file may not exist. A file system without an inode count reports none.
  struct statvfs space {};
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // When the folder cannot be examined either, no cause is claimed.
  if (::statvfs(folder.c_str(), &space) != 0) return std::nullopt;
  // A file system that reports zero blocks in total is not taken as full.
  const bool no_blocks = space.f_blocks > 0 && space.f_bavail == 0;
  const bool no_inodes = space.f_files > 0 && space.f_favail == 0;
  if (no_blocks || no_inodes) return system_error_text(ENOSPC);
  return std::nullopt;
}

}  // namespace morfanto::commands::transcribe
