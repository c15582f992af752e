// The kept end of a program's error stream, and the failure text made from it.
#pragma once

#include <string>
#include <string_view>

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

// The text of a run whose program ended with a status other than 0: four of the tail's message
// lines (message_lines.hpp), else a generic text naming the program. The last line, the one a job
// card shows, is the one that names the cause (see error_tail.cpp); up to three other lines come
// before it in their order.
std::string failure_text(std::string_view tail, std::string_view program);

// The text of a run whose program a signal ended: the tail's lines as above, when it has any,
// then a line naming the signal.
std::string signal_failure_text(std::string_view tail, std::string_view program, int signal);

}  // namespace morfanto::procs
