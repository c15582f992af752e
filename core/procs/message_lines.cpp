#include "message_lines.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "common/text.hpp"

namespace morfanto::procs {
namespace {

bool is_repeat_count(std::string_view line) {
  constexpr std::string_view head = "Last message repeated ";
  constexpr std::string_view end = " times";
  if (line.size() <= head.size() + end.size() || !line.starts_with(head) || !line.ends_with(end))
    return false;
  const std::string_view count = line.substr(head.size(), line.size() - head.size() - end.size());
  return std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ffmpeg's status line ("frame= 121 fps=…", "size= 256kB time=…" for audio alone) and its closing
// statistics ("video:273kB audio:0kB …"): they close a failed run as they close a good one.
bool is_status_report(std::string_view line) {
  if (line.starts_with("frame=") || line.starts_with("size=")) return true;
  return line.starts_with("video:") && line.find(" audio:") != std::string_view::npos;
}

enum class Level { Error, Warning, Information };

std::optional<Level> level_named(std::string_view name) {
  if (name == "panic" || name == "fatal" || name == "error") return Level::Error;
  if (name == "warning" || name == "warn") return Level::Warning;
  if (name == "info" || name == "verbose" || name == "debug" || name == "trace")
    return Level::Information;
  return std::nullopt;
}

// The length of ffmpeg's context prefix "[name @ 0x…] " at the start of `text`, and its name.
std::size_t context_prefix(std::string_view text, std::string_view& name) {
  if (!text.starts_with('[')) return 0;
  const std::size_t close = text.find("] ");
  if (close == text.npos) return 0;
  const std::string_view inside = text.substr(1, close - 1);
  const std::size_t at = inside.rfind(" @ ");
  if (at == inside.npos || at == 0) return 0;
  name = inside.substr(0, at);
  return close + 2;
}

// Reads ffmpeg's prefixes ("[outer @ 0x…] [inner @ 0x…] [error] text", the level tag present
// with "-loglevel level+…") or a library's own mark ("x265 [error]: text", "Svt[warn]: text").
MessageLine parse(std::string_view line, Level& level) {
  MessageLine message;
  level = Level::Error;  // a line nobody marked may be the error
  std::size_t at = 0;
  std::string_view name;
  while (const std::size_t length = context_prefix(line.substr(at), name)) {
    if (message.component.empty()) message.component = name;
    at += length;
  }
  const std::string_view rest = line.substr(at);
  if (const std::size_t close = rest.find(']'); rest.starts_with('[') && close != rest.npos) {
    const std::optional<Level> tag = level_named(rest.substr(1, close - 1));
    const std::string_view after = rest.substr(close + 1);
    if (tag && (after.empty() || after.front() == ' ')) {
      level = *tag;
      message.tagged = true;
      const std::string_view said = trim_white_space(after);
      if (!said.empty()) message.text = std::string(line.substr(0, at)) + std::string(said);
      message.warning = level != Level::Error;
      return message;
    }
  }
  if (at == 0) {
    // A library that writes to the error stream itself marks its lines "name [level]:".
    const std::size_t open = line.find('[');
    const std::size_t close = line.find("]:");
    if (open != line.npos && close != line.npos && open < close) {
      const std::string_view library = trim_white_space(line.substr(0, open));
      const std::optional<Level> mark = level_named(line.substr(open + 1, close - open - 1));
      if (mark && !library.empty() && library.find(' ') == library.npos) {
        level = *mark;
        message.component = library;
      }
    }
  }
  message.text = line;
  message.warning = level != Level::Error;
  return message;
}

}  // namespace

std::vector<MessageLine> message_lines(std::string_view tail) {
  std::vector<MessageLine> messages;
  bool in_mapping = false;
  while (!tail.empty()) {
    const std::string_view raw = take_line(tail);
    const std::string_view line = trim_white_space(raw);
    if (line.empty()) continue;
    if (line == "Stream mapping:") {
      in_mapping = true;
      continue;
    }
    // The mapping's entries are indented and each names a source and a destination.
    const bool indented = raw.front() == ' ';
    if (in_mapping && indented && line.find("->") != std::string_view::npos) continue;
    in_mapping = false;
    if (is_repeat_count(line)) continue;
    Level level;
    MessageLine message = parse(line, level);
    // Encoders that print their own summary ("x265 [info]: …") say nothing about a failure.
    if (message.text.empty() || is_status_report(message.text) ||
        (level == Level::Information && !message.tagged))
      continue;
    // ffmpeg tags only the first line of a message: a bare line after a tagged one goes on with it.
    const bool bare = !message.tagged && message.component.empty() && level == Level::Error;
    if (bare && !messages.empty() && messages.back().tagged) {
      message.tagged = true;
      message.warning = messages.back().warning;
      message.component = messages.back().component;
    }
    messages.push_back(std::move(message));
  }
  return messages;
}

}  // namespace morfanto::procs
