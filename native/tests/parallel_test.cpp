// The process-wide pool: every item once, callers inside callers, and failures reported.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "parallel/thread_pool.hpp"

namespace morfanto::native::parallel {
namespace {

// Each case checks that every index below count is visited exactly once and that no piece holds
// more than the grain, where a grain of 0 is measured against 1 as in {7, 0}. Counts of 0 and 1
// cover empty and single-item work, and 997 does not divide 100003 evenly, so some piece there is
// cut short.
TEST(ForRanges, VisitsEveryItemOnceInPiecesOfTheGrain) {
  const struct {
    std::size_t count, grain;
  } cases[] = {{0, 4}, {1, 4}, {7, 0}, {1000, 1}, {1000, 64}, {100003, 997}};
  for (const auto& c : cases) {
    // Atomic counters, because pieces may run on several threads at once and each bumps its own
    // indices.
    std::vector<std::atomic<int>> seen(c.count);
    std::atomic<bool> too_large{false};
    for_ranges(c.count, c.grain, [&](std::size_t begin, std::size_t end) {
      if (end - begin > std::max<std::size_t>(c.grain, 1)) too_large = true;
      for (std::size_t i = begin; i < end; ++i) ++seen[i];
    });
    EXPECT_FALSE(too_large) << c.count;
    for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(seen[i], 1) << c.count << " " << i;
  }
}

// Several callers at once, each of whose pieces calls for_ranges again: all finish even when
// every worker is taken.
TEST(ForRanges, NestedCallsFromManyThreadsFinish) {
  std::atomic<std::size_t> total{0};
  std::vector<std::thread> callers;
  // Six outside threads each run 32 one-item pieces, and every piece starts a nested call of 10
  // pieces over 100 items, so the total must reach 6 × 32 × 100.
  for (int t = 0; t < 6; ++t) {
    callers.emplace_back([&] {
      for_ranges(32, 1, [&](std::size_t, std::size_t) {
        for_ranges(100, 10, [&](std::size_t begin, std::size_t end) { total += end - begin; });
      });
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(total, 6u * 32 * 100);
}

// Only the piece starting at 13 throws; the exception must reach the caller, and the count of 63
// shows that each of the other pieces still ran to its end first.
TEST(ForRanges, AFailingPieceIsRethrownAfterTheOthersEnd) {
  std::atomic<int> finished{0};
  EXPECT_THROW(for_ranges(64, 1,
                          [&](std::size_t begin, std::size_t) {
                            if (begin == 13) throw std::runtime_error("pezzo 13");
                            ++finished;
                          }),
               std::runtime_error);
  EXPECT_EQ(finished, 63);
  EXPECT_GE(thread_count(), 2u);
}

}  // namespace
}  // namespace morfanto::native::parallel
