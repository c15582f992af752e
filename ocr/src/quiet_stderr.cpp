/*
 * Silences standard error for one object's lifetime by setting a copy of the descriptor aside,
 * pointing descriptor 2 at /dev/null, and putting the copy back on destruction.
 */
#include "quiet_stderr.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace morfanto::ocr {

QuietStandardError::QuietStandardError() {
  // Flushing first sends text already buffered to the real standard error, not to /dev/null.
  std::fflush(stderr);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
}

QuietStandardError::~QuietStandardError() {
  // Flushing before the restore sends anything written while quiet to /dev/null.
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
}

}  // namespace morfanto::ocr
