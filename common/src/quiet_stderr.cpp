/*
 * While a QuietStderr lives, standard error goes to /dev/null, and the destructor puts back the
 * saved descriptor; both flush stdio first so buffered text reaches the right place.
 */
#include "common/quiet_stderr.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace morfanto {

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && null_device >= 0) dup2(null_device, STDERR_FILENO);
  if (null_device >= 0) close(null_device);
}

QuietStderr::~QuietStderr() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

}  // namespace morfanto
