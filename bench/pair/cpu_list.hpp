// CPU lists as taskset -c takes them: "0,1", "2-5", "0-1,6".
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace morfanto::bench {

// The CPU numbers of `text` in ascending order without repeats; none when the text is empty or
// holds anything but numbers, "," and ascending "a-b" ranges.
std::optional<std::vector<int>> parse_cpu_list(std::string_view text);

}  // namespace morfanto::bench
