#include <cerrno>

#include "readers.hpp"

namespace morfanto::procs {

std::vector<std::uint8_t> byte_reader(UniqueFd output_pipe, std::size_t limit) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[kReadSize];
  while (limit == 0 || bytes.size() <= limit) {
    const ssize_t count = ::read(output_pipe.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // the end, or a read error: keep what came before
    bytes.insert(bytes.end(), buffer, buffer + count);
  }
  output_pipe.reset();
  return bytes;
}

}  // namespace morfanto::procs
