#include "error_tail.hpp"

#include <algorithm>

#include "common/text.hpp"

namespace morfanto::procs {

void ErrorTail::append(std::string_view segment) {
  text_.append(segment);
  if (text_.size() <= kLimit) return;
  std::size_t start = text_.size() - kKept;
  // The text is valid UTF-8: skip continuation bytes to reach the next whole character.
  while (start < text_.size() && (static_cast<unsigned char>(text_[start]) & 0xC0) == 0x80) ++start;
  text_.erase(0, start);
}

namespace {

// Calls `take` with each line of the tail, untrimmed: split at LF, a CR before the LF dropped.
template <class Take>
void for_each_line(std::string_view tail, Take take) {
  while (!tail.empty()) {
    const std::size_t lf = tail.find('\n');
    std::string_view line = tail.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    take(line);
    if (lf == std::string_view::npos) break;
    tail.remove_prefix(lf + 1);
  }
}

bool is_repeat_count(std::string_view line) {
  constexpr std::string_view head = "Last message repeated ";
  constexpr std::string_view end = " times";
  if (line.size() <= head.size() + end.size() || !line.starts_with(head) || !line.ends_with(end))
    return false;
  const std::string_view count = line.substr(head.size(), line.size() - head.size() - end.size());
  return std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::string_view> message_lines(std::string_view tail) {
  std::vector<std::string_view> messages;
  bool in_mapping = false;
  for_each_line(tail, [&](std::string_view raw) {
    const std::string_view line = trim_white_space(raw);
    if (line.empty()) return;
    if (line == "Stream mapping:") {
      in_mapping = true;
      return;
    }
    // The mapping's entries are indented and each names a source and a destination.
    const bool indented = raw.front() == ' ';
    if (in_mapping && indented && line.find("->") != std::string_view::npos) return;
    in_mapping = false;
    if (!is_repeat_count(line)) messages.push_back(line);
  });
  return messages;
}

std::string failure_text(std::string_view tail, std::string_view program) {
  const std::vector<std::string_view> lines = message_lines(tail);
  if (lines.empty()) return std::string(program) + " è terminato con un errore";
  std::string text;
  for (auto it = lines.end() - std::min<std::ptrdiff_t>(4, lines.size()); it != lines.end(); ++it) {
    if (!text.empty()) text += '\n';
    text.append(*it);
  }
  return text;
}

}  // namespace morfanto::procs
