#include "imaging/decode/input_file.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "imaging/decode/errors.hpp"

namespace morfanto::native::imaging::decode {

Result<InputFile> open_input(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) return os_error(errno);
  return InputFile(file);
}

Result<std::vector<std::uint8_t>> read_up_to(std::FILE* file, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  errno = 0;
  const std::size_t got = std::fread(bytes.data(), 1, count, file);
  if (got < count && std::ferror(file)) return os_error(errno != 0 ? errno : EIO);
  bytes.resize(got);
  return bytes;
}

Result<std::vector<std::uint8_t>> read_to_end(std::FILE* file) {
  std::vector<std::uint8_t> bytes;
  constexpr std::size_t kChunk = 1 << 16;
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && info.st_size > 0) {
    // Room for the whole file plus the final short read, so the buffer grows only once.
    bytes.reserve(static_cast<std::size_t>(info.st_size) + kChunk);
  }
  for (;;) {
    const std::size_t used = bytes.size();
    bytes.resize(used + kChunk);
    errno = 0;
    const std::size_t got = std::fread(bytes.data() + used, 1, kChunk, file);
    bytes.resize(used + got);
    if (got < kChunk) {
      if (std::ferror(file)) return os_error(errno != 0 ? errno : EIO);
      return bytes;
    }
  }
}

}  // namespace morfanto::native::imaging::decode
