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

std::vector<std::string_view> error_lines(std::string_view tail) {
  std::vector<std::string_view> lines;
  while (!tail.empty()) {
    const std::size_t lf = tail.find('\n');
    std::string_view line = tail.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_white_space(line);
    if (!line.empty()) lines.push_back(line);
    if (lf == std::string_view::npos) break;
    tail.remove_prefix(lf + 1);
  }
  return lines;
}

std::string failure_text(std::string_view tail, std::string_view program) {
  const std::vector<std::string_view> lines = error_lines(tail);
  if (lines.empty()) return std::string(program) + " è terminato con un errore";
  std::string text;
  for (auto it = lines.end() - std::min<std::ptrdiff_t>(4, lines.size()); it != lines.end(); ++it) {
    if (!text.empty()) text += '\n';
    text.append(*it);
  }
  return text;
}

}  // namespace morfanto::procs
