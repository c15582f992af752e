/*
 * Restarts the running program once with OMP_THREAD_LIMIT set to 1, so the limit is in place
 * before startup.
 */
#include "single_thread.hpp"

#include <unistd.h>

#include <cstdlib>

namespace morfanto::ocr {

void run_single_threaded(char** argv) {
  if (argv == nullptr || argv[0] == nullptr) return;
  // A variable that is already set, whether from the restart or from the user, is left as it is,
  // which also stops a second restart.
  if (std::getenv("OMP_THREAD_LIMIT") != nullptr) return;
  if (setenv("OMP_THREAD_LIMIT", "1", 1) != 0) return;
  execv("/proc/self/exe", argv);
}

}  // namespace morfanto::ocr
