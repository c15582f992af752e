/*
 * Checks two helpers against fixed cases: spread_of gives the min, median and max of unsorted
 * values (an even count averages the middle two, and no values give zeros), and pair_ratios
 * divides the first list by the second element by element, dropping the longer list's tail.
 */
#include "summary.hpp"

#include <gtest/gtest.h>

namespace morfanto::bench {
namespace {

TEST(Summary, SpreadTakesTheMiddleOfSortedValues) {
  const struct {
    std::vector<double> values;
    double min, median, max;
  } cases[] = {
      {{3, 1, 2}, 1, 2, 3},
      {{4, 1, 3, 2}, 1, 2.5, 4},
      {{7}, 7, 7, 7},
      {{}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Spread spread = spread_of(c.values);
    EXPECT_DOUBLE_EQ(spread.min, c.min);
    EXPECT_DOUBLE_EQ(spread.median, c.median);
    EXPECT_DOUBLE_EQ(spread.max, c.max);
  }
}

TEST(Summary, RatiosAreTakenWithinEachPair) {
  EXPECT_EQ(pair_ratios({2, 3, 5}, {4, 3, 0}), (std::vector<double>{0.5, 1, 0}));
  EXPECT_EQ(pair_ratios({1, 2}, {1}), (std::vector<double>{1}));
  // Pairs, not sorted series: the median ratio differs from the ratio of the medians.
  const auto ratios = pair_ratios({1, 10, 3}, {2, 5, 30});
  // The ratios 0.5, 2 and 0.1 have median 0.5, while the medians 3 over 5 would give 0.6.
  EXPECT_DOUBLE_EQ(spread_of(ratios).median, 0.5);
}

}  // namespace
}  // namespace morfanto::bench
