#include "imaging/decode/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/os_error.hpp"
#include "common/whole_file.hpp"
#include "imaging/decode/errors.hpp"

namespace morfanto::native::imaging::decode {

Result<InputFile> open_input(const std::string& path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the kind is then checked on
  // the descriptor itself. Only a regular file holds an image: a device could be read forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return os_error(errno);
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    return os_error(error);
  }
  InputFile input(file);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return os_error(errno);
  if (!S_ISREG(info.st_mode))
    return Error(std::string(S_ISDIR(info.st_mode) ? is_a_folder_not_a_file : not_a_regular_file));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return input;
}

std::uint64_t input_length(std::FILE* file) {
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

Result<std::vector<std::uint8_t>> read_up_to(std::FILE* file, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  errno = 0;
  const std::size_t got = std::fread(bytes.data(), 1, count, file);
  if (got < count && std::ferror(file)) return os_error(errno != 0 ? errno : EIO);
  bytes.resize(got);
  return bytes;
}

Result<std::vector<std::uint8_t>> read_to_end(const Input& input) {
  const long position = std::ftell(input.file);
  const std::uint64_t start = position > 0 ? static_cast<std::uint64_t>(position) : 0;
  const std::uint64_t left = input.length > start ? input.length - start : 0;
  return read_up_to(input.file, static_cast<std::size_t>(left));
}

}  // namespace morfanto::native::imaging::decode
