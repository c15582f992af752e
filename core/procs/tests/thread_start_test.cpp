// A run whose reader threads cannot be created: its child is killed, unregistered and reaped.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>

#include "common/launch.hpp"
#include "common/text.hpp"
#include "procs/tests/run_helpers.hpp"

namespace morfanto::test {

using namespace procs;
namespace {

std::size_t default_thread_stack() {
  pthread_attr_t attributes;
  std::size_t size = 8u << 20;
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
  }
  return size;
}

std::size_t virtual_size() {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Runs in a death-test child: limits the address space so that only `threads_that_fit` reader
// threads can get a stack, runs a long sleep, and exits 0 when the run failed cleanly.
[[noreturn]] void run_with_room_for(int threads_that_fit, bool segment_callback) {
  // The thread that starts every child comes with the first start, so it must exist before the
  // limit. No reader thread runs before it: a joined thread's stack would be kept for reuse.
  const auto first = launch(ChildSpec{.program = "/bin/true"});
  if (first.error != 0 || ::waitpid(first.pid, nullptr, 0) < 0) ::_exit(6);
  const std::size_t stack = default_thread_stack();
  const std::size_t limit = virtual_size() + threads_that_fit * stack + stack / 2;
  const rlimit address_space{limit, limit};
  if (::setrlimit(RLIMIT_AS, &address_space) != 0) ::_exit(2);

  const JobId id = fresh_id("no-threads");
  RunRequest request{id, "/bin/sleep", {"60"}, {}, {}};
  if (segment_callback) request.on_error_segment = [](const std::string&) {};
  const RunOutcome outcome = run(request);

  const std::string* text = failure_text(outcome);
  const std::string expected = "Impossibile avviare /bin/sleep: " + system_error_text(EAGAIN);
  if (text == nullptr || *text != expected) {
    std::cerr << "outcome: " << (text ? *text : "success") << "\n";
    ::_exit(3);
  }
  if (is_running(id)) ::_exit(4);
  // The child was reaped: no child is left to wait for.
  if (::waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD) ::_exit(5);
  ::_exit(0);
}

TEST(ThreadStartDeathTest, NoErrorReaderThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_with_room_for(0, false), ::testing::ExitedWithCode(0), "");
}

TEST(ThreadStartDeathTest, NoOutputReaderThreadBesideTheErrorReader) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_with_room_for(1, true), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace morfanto::test
