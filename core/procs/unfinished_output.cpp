/*
 * Splits the error tail into message lines and reports true when any line begins with one of two
 * ffmpeg messages about failing to finish an output.
 */
#include "unfinished_output.hpp"

#include <algorithm>
#include <vector>

#include "message_lines.hpp"

namespace morfanto::procs {

bool output_left_unfinished(std::string_view error_tail) {
  const std::vector<MessageLine> lines = message_lines(error_tail);
  return std::any_of(lines.begin(), lines.end(), [](const MessageLine& line) {
    return line.text.starts_with("Error writing trailer of ") ||
           line.text.starts_with("Error closing file ");
  });
}

}  // namespace morfanto::procs
