// Keeping a descriptor out of the way of standard input, output and error.
#pragma once

#include <fcntl.h>

#include "common/unique_fd.hpp"

namespace morfanto {

// A process started with a standard stream closed gets that number back from its next pipe or
// open, and a child that maps its streams onto 0, 1 and 2 needs every source above them. Gives
// `fd` itself when it is above 2, else a close-on-exec copy above 2 that `copy` then owns; -1
// with errno set when no copy can be made.
inline int above_stdio(int fd, UniqueFd& copy) {
  if (fd > 2) return fd;
  copy.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
  return copy.get();
}

}  // namespace morfanto
