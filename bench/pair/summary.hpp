// The spread of a series of measurements.
#pragma once

#include <vector>

namespace morfanto::bench {

struct Spread {
  double min = 0;
  double median = 0;  // the mean of the two middle values for an even count
  double max = 0;
};

// The spread of `values`; all zero when there are none.
Spread spread_of(std::vector<double> values);

// Each `ours[i] / peer[i]`, for as many pairs as both hold; a zero divisor gives zero.
std::vector<double> pair_ratios(const std::vector<double>& ours, const std::vector<double>& peer);

}  // namespace morfanto::bench
