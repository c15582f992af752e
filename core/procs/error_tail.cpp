#include "error_tail.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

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

// ffmpeg's status line ("frame= 121 fps=…", "size= 256kB time=…" for audio alone), its closing
// statistics ("video:273kB audio:0kB …") and an encoder's own summary ("x265 [info]: …"): they
// close a failed run as they close a good one and say nothing about the failure.
bool is_status_report(std::string_view line) {
  if (line.starts_with("frame=") || line.starts_with("size=")) return true;
  if (line.starts_with("video:") && line.find(" audio:") != std::string_view::npos) return true;
  const std::size_t space = line.find(' ');
  return space != std::string_view::npos && line.substr(space + 1).starts_with("[info]:");
}

// ffmpeg's last words on any failure; they follow the line that says what went wrong.
constexpr std::string_view kConversionFailed = "Conversion failed!";

bool is_consequence(std::string_view line) {
  return line == kConversionFailed || line.starts_with("Error initializing output stream");
}

// The errors of the system that name a cause a user can act on (a full disk, a missing right);
// a line holding one is the most specific of a failure.
bool names_system_cause(std::string_view line) {
  static const std::vector<std::string> causes = [] {
    std::vector<std::string> texts;
    // The bare texts, as ffmpeg prints them (without our " (os error N)").
    char buffer[256];
    for (const int e : {ENOSPC, EDQUOT, EFBIG, EROFS, EACCES, EPERM, EIO, ENOENT, ENOTDIR, EISDIR,
                        ENAMETOOLONG, ENOMEM})
      texts.emplace_back(strerror_r(e, buffer, sizeof buffer));
    return texts;
  }();
  return std::any_of(causes.begin(), causes.end(), [line](const std::string& cause) {
    return line.find(cause) != std::string_view::npos;
  });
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
    if (!is_repeat_count(line) && !is_status_report(line)) messages.push_back(line);
  });
  return messages;
}

std::string failure_text(std::string_view tail, std::string_view program) {
  std::vector<std::string_view> lines = message_lines(tail);
  if (lines.empty()) return std::string(program) + " è terminato con un errore";
  // "Conversion failed!" says only that a failure happened: kept only when nothing else is left.
  if (lines.size() > 1) std::erase(lines, kConversionFailed);

  // The shown line is the last one: it must be the most specific, which is a line naming a system
  // cause, else the last line that is not a mere consequence of an earlier one.
  auto key = std::find_if(lines.rbegin(), lines.rend(), names_system_cause);
  if (key == lines.rend()) key = std::find_if_not(lines.rbegin(), lines.rend(), is_consequence);
  if (key == lines.rend()) key = lines.rbegin();
  const std::string_view specific = *key;
  lines.erase(std::next(key).base());

  std::string text;
  for (auto it = lines.end() - std::min<std::ptrdiff_t>(3, lines.size()); it != lines.end(); ++it) {
    text.append(*it);
    text += '\n';
  }
  text.append(specific);
  return text;
}

}  // namespace morfanto::procs
