/*
 * Ignores SIGXFSZ, so writes past the file-size limit fail with EFBIG instead of killing the
 * process.
 */
#include "common/file_size_limit.hpp"

#include <signal.h>

namespace morfanto {

void fail_writes_past_file_size_limit() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace morfanto
