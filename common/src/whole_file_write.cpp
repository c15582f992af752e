// Whole-file writes that never destroy the old content, through a FileReplacement.
#include <unistd.h>

#include <cerrno>

#include "common/file_replacement.hpp"
#include "common/text.hpp"
#include "common/whole_file.hpp"

namespace morfanto {
namespace {

// 0 or the errno of the first failure.
int write_all(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

Status write_whole_file(const std::string& path, std::string_view data) {
  auto replacement = FileReplacement::begin(path);
  if (!replacement) return std::move(replacement).error();
  if (const int error = write_all(replacement->descriptor(), data); error != 0)
    return Error(system_error_text(error));
  return replacement->commit();
}

}  // namespace morfanto
