/*
 * Parses taskset-style CPU lists. The text is split at commas, and each item is a number or an
 * "a-b" range whose ends are checked by cpu_number. Every CPU in each item is appended, and the
 * list is then sorted and stripped of repeats. Any bad item makes the whole text give none.
 */
#include "cpu_list.hpp"

#include <algorithm>
#include <charconv>

namespace morfanto::bench {
namespace {

// Generous bound: keeps a typo such as "0-99999999" from building a huge list.
constexpr int max_cpu = 4095;

// Accepts only a whole decimal text from 0 to max_cpu.
std::optional<int> cpu_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text, a leading space, or trailing characters such as "1 " give none.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  if (value < 0 || value > max_cpu) return {};
  return value;
}

}  // namespace

std::optional<std::vector<int>> parse_cpu_list(std::string_view text) {
  std::vector<int> cpus;
  while (true) {
    const std::size_t comma = text.find(',');
    // With no comma left, substr takes the rest of the text. "1," leaves an empty final item,
    // which fails.
    const std::string_view item = text.substr(0, comma);
    const std::size_t dash = item.find('-');
    const auto first = cpu_number(item.substr(0, dash));
    // With no dash the item is a single CPU, so last equals first.
    const auto last = dash == std::string_view::npos ? first : cpu_number(item.substr(dash + 1));
    // A descending range such as "5-2" fails.
    if (!first || !last || *last < *first) return {};
    for (int cpu = *first; cpu <= *last; ++cpu) cpus.push_back(cpu);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // For example, "6,0-1,1" appends 6,0,1,1, sorts to 0,1,1,6, and unique leaves 0,1,6.
  std::sort(cpus.begin(), cpus.end());
  cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
  return cpus;
}

}  // namespace morfanto::bench
