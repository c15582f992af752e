// Moving a descriptor out of the way of standard input, output and error.
#pragma once

#include <fcntl.h>

#include <cerrno>

#include "procs/unique_fd.hpp"

namespace morfanto::procs {

// A process started with a standard stream closed gets that number back from its next pipe or
// open; a child that maps its streams onto 0, 1 and 2 needs every source above them. Replaces
// `fd` by a close-on-exec copy above 2 when it is below 3; returns 0 or the error number.
inline int lift_above_stdio(UniqueFd& fd) {
  if (fd.get() < 0 || fd.get() > 2) return 0;
  const int copy = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return errno;
  fd.reset(copy);
  return 0;
}

}  // namespace morfanto::procs
