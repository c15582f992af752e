/*
 * Reduces measurement series for the report. spread_of sorts its own by-value copy, so the
 * caller's order is kept, and picks min, median and max. pair_ratios divides two series element by
 * element.
 */
#include "summary.hpp"

#include <algorithm>

namespace morfanto::bench {

Spread spread_of(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // For {3,1,2}, sorted 1,2,3 with middle 1 gives 2. For {4,1,3,2}, middle 2 gives (2+3)/2 = 2.5.
  const double median =
      values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return {values.front(), median, values.back()};
}

std::vector<double> pair_ratios(const std::vector<double>& ours, const std::vector<double>& peer) {
  std::vector<double> ratios;
  // The shorter series bounds the count: 5 ours and 4 peer give 4 ratios.
  for (std::size_t i = 0; i < std::min(ours.size(), peer.size()); ++i)
    ratios.push_back(peer[i] > 0 ? ours[i] / peer[i] : 0);
  return ratios;
}

}  // namespace morfanto::bench
