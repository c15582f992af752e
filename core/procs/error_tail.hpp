// The kept end of a program's error stream, and the failure text made from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morfanto::procs {

class ErrorTail {
 public:
  static constexpr std::size_t kLimit = 64000;
  static constexpr std::size_t kKept = 32000;

  // Appends a decoded segment; past the limit only the last kKept bytes stay, starting on a
  // character boundary.
  void append(std::string_view segment);
  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// The tail's lines that say something (split at LF, a CR before the LF dropped, trimmed): without
// empty ones, ffmpeg's "Last message repeated N times" counts, the stream mapping it lists, which
// follows the error when an output cannot start, and its status lines and closing statistics.
std::vector<std::string_view> message_lines(std::string_view tail);

// The text of a run whose program did not end well: four of its message lines, else a generic
// text naming the program. The last line, the one a job card shows, is the most specific: one
// naming a system cause ("No space left on device"), else the last that is not ffmpeg's
// "Conversion failed!" or another consequence of an earlier error; three lines before it in
// their order.
std::string failure_text(std::string_view tail, std::string_view program);

}  // namespace morfanto::procs
