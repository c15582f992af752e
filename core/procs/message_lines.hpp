// The lines of a program's error stream that say something, with what ffmpeg tells of each: its
// level and the component that wrote it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morfanto::procs {

struct MessageLine {
  std::string text;       // trimmed, without ffmpeg's level tag
  bool tagged = false;    // ffmpeg marked its level ("-loglevel level+…"), or the line goes on
                          // with a message it marked
  bool warning = false;   // ffmpeg or a library marked it as a warning or less
  std::string component;  // "name" of ffmpeg's "[name @ 0x…]" prefix or of a library's own
                          // "name [error]:"; empty for the program's own lines
};

// The tail's lines (split at LF, a CR before the LF dropped, trimmed) without empty ones,
// ffmpeg's "Last message repeated N times" counts, the stream mapping it lists (which follows the
// error when an output cannot start), its status lines and closing statistics, and the
// information lines that encoders print themselves ("x265 [info]: …").
std::vector<MessageLine> message_lines(std::string_view tail);

}  // namespace morfanto::procs
