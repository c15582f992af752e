/*
 * Reads a file into a string and writes a string into a file using plain POSIX calls. A read or
 * write interrupted by a signal is retried, any other failure returns the system's error text, and
 * success returns nothing. Both functions return early, before any system call, on a path for
 * which has_nul holds, since the C string handed to open would end at that byte.
 */
#include "whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_errors.hpp"
#include "lib/text.hpp"

namespace morfanto::commands {

std::optional<std::string> read_whole_file(const std::string& path, std::string& contents) {
  if (has_nul(path)) return std::string(nul_in_file_name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return system_error_text(errno);
  contents.clear();
  struct stat info;
  // The size from fstat only sizes the reservation. If fstat fails or reports 0 (as some special
  // files do), the loop still reads until read returns 0.
  if (::fstat(fd, &info) == 0 && info.st_size > 0)
    contents.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which may overwrite it.
      const int error = errno;
      ::close(fd);
      return system_error_text(error);
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return std::nullopt;
}

std::optional<std::string> write_whole_file(const std::string& path, std::string_view data) {
  if (has_nul(path)) return std::string(nul_in_file_name);
  // Mode 0666 applies only when the file is created and is reduced by the umask. O_TRUNC empties
  // an existing file before the first write.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return system_error_text(errno);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return system_error_text(error);
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only when the file is closed.
  if (::close(fd) != 0 && errno != EINTR) return system_error_text(errno);
  return std::nullopt;
}

}  // namespace morfanto::commands
