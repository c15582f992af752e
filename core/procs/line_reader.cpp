/*
 * Reads a child's error stream on its own thread and cuts it into segments, each ending with its
 * CR or LF. Each segment is decoded as UTF-8, replacing any invalid bytes, then appended to an
 * ErrorTail and sent on the channel; the tail's text is returned at the end.
 */
#include <cerrno>

#include "common/text.hpp"
#include "error_tail.hpp"
#include "readers.hpp"

namespace morfanto::procs {
namespace {

// Its destructor closes the sending end, so a receive waiting on the channel returns however
// line_reader leaves, by return or by throw.
struct CloseSenderOnExit {
  SegmentChannel& channel;
  ~CloseSenderOnExit() { channel.close_sender(); }
};

}  // namespace

std::string line_reader(UniqueFd error_pipe, SegmentChannel& segments) {
  const CloseSenderOnExit close_sender{segments};
  ErrorTail tail;
  std::string pending;
  const auto complete = [&] {
    std::string text = utf8_lossy(pending);
    pending.clear();
    tail.append(text);
    segments.send(std::move(text));
  };

  char buffer[kReadSize];
  for (;;) {
    const ssize_t count = ::read(error_pipe.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      break;  // a failed read drops the unterminated segment
    }
    // At end of stream, an unterminated last segment is still sent and kept.
    if (count == 0) {
      if (!pending.empty()) complete();
      break;
    }
    std::string_view bytes(buffer, static_cast<std::size_t>(count));
    // A chunk "ab\r\ncd" gives the segments "ab\r" and "\n", and "cd" waits in pending for the
    // next read or the end.
    for (std::size_t end; (end = bytes.find_first_of("\r\n")) != std::string_view::npos;) {
      pending.append(bytes.substr(0, end + 1));
      bytes.remove_prefix(end + 1);
      complete();
    }
    pending.append(bytes);
  }
  error_pipe.reset();
  return tail.take();
}

}  // namespace morfanto::procs
