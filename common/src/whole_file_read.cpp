// Whole-file reads: regular files only, bounded, straight into the buffer that is answered.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <variant>

#include "common/text.hpp"
#include "common/unique_fd.hpp"
#include "common/whole_file.hpp"

namespace morfanto {
namespace {

struct OpenedFile {
  UniqueFd file;
  std::uint64_t size;  // as the file system reports it
};

// Opens the path for reading if it is a regular file. O_NONBLOCK keeps the open of a FIFO from
// waiting for a writer; the kind is then checked on the descriptor itself, so a path swapped
// meanwhile cannot slip through.
std::variant<OpenedFile, std::string> open_regular_file(const std::string& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.is_open()) {
    const int error = errno;
    struct stat info;
    // A socket cannot be opened at all (ENXIO): name its kind rather than the system's text.
    if (error == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      return std::string(not_a_regular_file);
    return system_error_text(error);
  }
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return system_error_text(errno);
  if (!S_ISREG(info.st_mode))
    return std::string(S_ISDIR(info.st_mode) ? is_a_folder_not_a_file : not_a_regular_file);
  // Regular files never block; clear the flag so that no file system can answer EAGAIN.
  ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
  return OpenedFile{std::move(file), static_cast<std::uint64_t>(info.st_size)};
}

// Reads from the current position into `contents` until it is full or the file ends; the number
// of bytes read, or the system's error.
template <typename Buffer>
std::variant<std::size_t, std::string> fill(int fd, Buffer& contents) {
  std::size_t filled = 0;
  while (filled < contents.size()) {
    const ssize_t n = ::read(fd, contents.data() + filled, contents.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_error_text(errno);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return filled;
}

// Reads the whole file into `contents`, with room for the size the file reported and one byte
// more, so that its end is seen without growing. A file found larger (one that grows meanwhile, or
// reports no size, as those of /proc) is read again from its start into a larger buffer taken
// only after the full one is given back: growing a full buffer in place holds both at once, and
// std::string and std::vector double their capacity as they grow, so the peak could pass twice
// the limit. No buffer is ever larger than limit + 1 bytes, which tells that the file is too big.
template <typename Buffer>
std::optional<std::string> read_all(int fd, std::uint64_t reported_size, std::uint64_t limit,
                                    Buffer& contents) {
  constexpr std::uint64_t first_room = 64 * 1024;
  const std::uint64_t most = limit + 1;
  std::uint64_t room = std::min(most, reported_size > 0 ? reported_size + 1 : first_room);
  for (bool first = true;; first = false) {
    if (!first && ::lseek(fd, 0, SEEK_SET) != 0) return system_error_text(errno);
    // A fresh buffer resized once is allocated at exactly its size.
    Buffer().swap(contents);
    contents.resize(static_cast<std::size_t>(room));
    auto filled = fill(fd, contents);
    if (auto* error = std::get_if<std::string>(&filled)) return std::move(*error);
    if (const std::size_t got = std::get<std::size_t>(filled); got < room) {
      contents.resize(got);
      return std::nullopt;
    }
    if (room >= most) return too_large_text(limit);
    // Half as much again at least, so that a file that keeps growing is caught up with in a few
    // reads.
    struct stat info;
    const std::uint64_t now =
        ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    room = std::min(most, std::max(now + 1, room + room / 2));
  }
}

template <typename Buffer>
std::optional<std::string> read_whole(const std::string& path, Buffer& contents,
                                      std::uint64_t limit) {
  contents.clear();
  if (has_nul(path)) return std::string(nul_in_file_name);
  auto opened = open_regular_file(path);
  if (auto* error = std::get_if<std::string>(&opened)) return std::move(*error);
  const OpenedFile& file = std::get<OpenedFile>(opened);
  if (file.size > limit) return too_large_text(limit);
  std::optional<std::string> error = read_all(file.file.get(), file.size, limit, contents);
  if (error) Buffer().swap(contents);  // give the memory back at once
  return error;
}

}  // namespace

Status read_whole_file(const std::string& path, std::vector<std::uint8_t>& contents,
                       std::uint64_t limit) {
  if (std::optional<std::string> error = read_whole(path, contents, limit))
    return Error(std::move(*error));
  return Unit{};
}

Status read_whole_file(const std::string& path, std::string& contents, std::uint64_t limit) {
  if (std::optional<std::string> error = read_whole(path, contents, limit))
    return Error(std::move(*error));
  return Unit{};
}

}  // namespace morfanto
