// A run whose output is bounded: the program is stopped once it has printed more than the limit.
#include <gtest/gtest.h>

#include "procs/tests/run_helpers.hpp"

namespace morfanto::test {
namespace {

TEST(OutputLimitTest, AProgramPrintingMoreIsStoppedAndItsFirstBytesKept) {
  struct Case {
    const char* name;
    std::string script;
    std::size_t limit;
    bool cut;
    std::string output;  // the start of what is kept
  };
  const Case cases[] = {
      // Endless: only the limit ends the run.
      {"endless output", "exec yes abc", 10, true, "abc\nabc\nab"},
      {"more than the limit, then a failure", "printf 0123456789; exit 3", 4, true, "0123"},
      {"exactly the limit", "printf 0123456789", 10, false, "0123456789"},
      {"no limit", "printf 0123456789", 0, false, "0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRequest request = shell(fresh_id("limit"), c.script);
    request.output_limit = c.limit;
    const RunOutcome outcome = run(request);
    ASSERT_TRUE(is_success(outcome)) << *failure_text(outcome);
    EXPECT_EQ(outcome.value().output_cut, c.cut);
    EXPECT_EQ(bytes_text(outcome.value().output), c.output);
    EXPECT_FALSE(is_running(request.id));
  }
}

TEST(OutputLimitTest, WithinTheLimitAFailureIsStillAFailure) {
  RunRequest request = shell(fresh_id("limit"), "printf ab; echo 'non va' >&2; exit 2");
  request.output_limit = 100;
  const RunOutcome outcome = run(request);
  ASSERT_FALSE(is_success(outcome));
  EXPECT_EQ(*failure_text(outcome), "non va");
}

}  // namespace
}  // namespace morfanto::test
