#include <cerrno>

#include "common/text.hpp"
#include "readers.hpp"

namespace morfanto::procs {

void read_output_lines(UniqueFd output_pipe,
                       const std::function<void(const std::string&)>& on_line) {
  std::string pending;
  // Hands on one line without its terminator; false stops the reading.
  const auto deliver = [&](std::string_view line) {
    if (!is_valid_utf8(line)) return false;
    on_line(std::string(trim_white_space(line)));
    return true;
  };

  char buffer[kReadSize];
  bool reading = true;
  while (reading) {
    const ssize_t count = ::read(output_pipe.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    if (count == 0) {
      if (!pending.empty()) deliver(pending);
      break;
    }
    // Only the bytes just read can hold a new line end; a long line is never rescanned.
    const std::size_t scanned = pending.size();
    pending.append(buffer, static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (std::size_t lf = pending.find('\n', scanned); reading && lf != std::string::npos;
         lf = pending.find('\n', start)) {
      std::string_view line(pending.data() + start, lf - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      reading = deliver(line);
      start = lf + 1;
    }
    pending.erase(0, start);
  }
  // A program that goes on writing now meets a broken pipe.
  output_pipe.reset();
}

}  // namespace morfanto::procs
