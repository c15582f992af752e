// Which line of a failed run names its cause.
//
// ffmpeg reports a failure from the inside out: the component that failed writes first, as
// "[name @ 0x…] …" (or its library's own "name [error]: …"), each layer the error passes through
// may add a line of its own, and ffmpeg itself ends with lines that say which step failed, either
// with the error code it was handed ("Could not write header …: Invalid argument") or with a fixed
// summary ("Error initializing output stream 0:0 -- …", "Conversion failed!"). The line shown is:
//  1. the last one naming a system cause that a user can act on ("No space left on device");
//  2. else the last one that is not ffmpeg's report of a step; when components wrote it and the
//     lines just before it, the last line of the first of them, the innermost layer ("[abuffer]
//     Error setting option time_base …" rather than "[graph_0_in_0_0] Error applying options");
//  3. else the last line.
// Lines that ffmpeg or a library marked as warnings are shown only when nothing else is left.
// Other programs write none of these forms, and their last line is shown.
#include "error_tail.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/text.hpp"
#include "error_texts.hpp"
#include "message_lines.hpp"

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

// ffmpeg's last words on any failure; they follow the line that says what went wrong.
constexpr std::string_view kConversionFailed = "Conversion failed!";

// ffmpeg's own lines that report a failed step of its work: fixed summaries, and the reports whose
// reason is an error code ("…: Invalid argument"). Without level tags ("-loglevel level+…") the
// reports are known by their beginnings only, since any program may end a line with an error text.
bool is_step_report(const MessageLine& line) {
  static constexpr std::array<std::string_view, 20> beginnings = {
      kConversionFailed,
      "Error initializing output stream ",
      "Error while opening encoder for output stream ",
      "Error configuring filter graph",
      "Error configuring filters",
      "Error initializing complex filters",
      "Error reinitializing filters!",
      "Error marking filters as finished",
      "Error while processing the decoded data for stream ",
      "Video encoding failed",
      "Audio encoding failed",
      "Subtitle encoding failed",
      "Could not write header for output file ",
      "Error writing trailer of ",
      "Error closing file ",
      "av_interleaved_write_frame(): ",
      "Error while decoding stream ",
      "Error while filtering",
      "Failed to inject frame into filter network",
      "Error splitting the argument list",
  };
  if (!line.component.empty()) return false;
  const std::string_view text = line.text;
  return std::any_of(beginnings.begin(), beginnings.end(),
                     [text](std::string_view start) { return text.starts_with(start); }) ||
         (line.tagged && ends_with_error_text(text));
}

template <class Predicate>
std::optional<std::size_t> last_where(const std::vector<MessageLine>& lines, Predicate holds) {
  for (std::size_t i = lines.size(); i-- > 0;)
    if (holds(lines[i])) return i;
  return std::nullopt;
}

std::size_t shown_line(const std::vector<MessageLine>& lines) {
  if (const auto cause = last_where(lines, [](const MessageLine& line) {
        return !line.warning && names_system_cause(line.text);
      }))
    return *cause;
  const auto cause = last_where(
      lines, [](const MessageLine& line) { return !line.warning && !is_step_report(line); });
  if (!cause)
    return last_where(lines, [](const MessageLine& l) { return !l.warning; })
        .value_or(lines.size() - 1);
  if (lines[*cause].component.empty()) return *cause;
  // Back to the first line of this run of component lines, then forward to the last line of its
  // component.
  std::size_t first = *cause;
  for (std::size_t i = *cause; i-- > 0;) {
    if (lines[i].warning) continue;
    if (lines[i].component.empty()) break;
    first = i;
  }
  std::size_t shown = first;
  for (std::size_t i = first; i <= *cause; ++i)
    if (!lines[i].warning && lines[i].component == lines[first].component) shown = i;
  return shown;
}

// Up to four of the lines, the one naming the cause last; empty when there are none.
std::string tail_lines_text(std::vector<MessageLine> lines) {
  if (lines.empty()) return "";
  // "Conversion failed!" says only that a failure happened: kept only when nothing else is left.
  const auto says_only_failed = [](const MessageLine& line) {
    return line.text == kConversionFailed;
  };
  if (!std::all_of(lines.begin(), lines.end(), says_only_failed))
    std::erase_if(lines, says_only_failed);
  const std::size_t shown = shown_line(lines);
  std::string text;
  std::size_t others = std::min<std::size_t>(3, lines.size() - 1);
  for (std::size_t i = lines.size(); others > 0 && i-- > 0;) {
    if (i == shown) continue;
    text.insert(0, lines[i].text + '\n');
    --others;
  }
  return text + lines[shown].text;
}

}  // namespace

std::string failure_text(std::string_view tail, std::string_view program) {
  std::string text = tail_lines_text(message_lines(tail));
  if (text.empty()) return std::string(program) + " è terminato con un errore";
  return text;
}

std::string signal_failure_text(std::string_view tail, std::string_view program, int signal) {
  std::string text = tail_lines_text(message_lines(tail));
  if (!text.empty()) text += '\n';
  return text + std::string(program) + " è terminato per il segnale " + signal_description(signal);
}

}  // namespace morfanto::procs
