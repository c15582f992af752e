#include "unfinished_output.hpp"

#include <algorithm>
#include <vector>

#include "error_tail.hpp"

namespace morfanto::procs {

bool output_left_unfinished(std::string_view error_tail) {
  const std::vector<std::string_view> lines = message_lines(error_tail);
  return std::any_of(lines.begin(), lines.end(), [](std::string_view line) {
    return line.starts_with("Error writing trailer of ") || line.starts_with("Error closing file ");
  });
}

}  // namespace morfanto::procs
