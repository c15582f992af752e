/*
 * Manages a uniquely named empty file in the target's folder that can later be renamed over the
 * target or deleted. The name combines the process id, a process-wide atomic counter and the
 * target's file name. O_EXCL makes sure an existing file is never taken over.
 */
#include "imaging/encode/temporary_beside.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "common/os_error.hpp"
#include "common/text.hpp"

namespace morfanto::native::imaging {

Result<std::string> create_temporary_beside(const std::string& path) {
  static std::atomic<std::uint64_t> counter{0};
  const std::filesystem::path target(path);
  // A bare file name resolves to the current folder.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  int error = EEXIST;
  // Retries only while the name already exists, up to 100 times; any other error stops at once and
  // is returned.
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    const std::string name = ".morfanto-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1)) + "-" +
                             target.filename().string();
    const std::string candidate = (folder / name).string();
    // The descriptor is closed immediately because only the name is handed back.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    error = errno;
  }
  return os_error(error);
}

Status move_into_place(const std::string& temporary, const std::string& path) {
  // std::rename replaces an existing file at `path`.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return os_error(errno);
  return Unit{};
}

void discard_temporary(const std::string& temporary) { ::unlink(temporary.c_str()); }

}  // namespace morfanto::native::imaging
