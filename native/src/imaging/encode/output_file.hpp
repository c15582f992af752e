// A file opened for writing through an 8192-byte buffer. Its write errors name the file.
#pragma once

#include <sys/types.h>

#include <array>
#include <string>

#include "imaging/encode/sink.hpp"

namespace morfanto::native::imaging {

class OutputFile final : public Sink {
 public:
  static constexpr std::size_t kBufferSize = 8192;

  // Creates or truncates the file (mode 0666 less the umask); a failure is the system's error.
  static Result<OutputFile> open(const std::string& path);
  // Writes through a descriptor of its own to the file `fd` is open on, at the shared position;
  // `fd` stays open. A failure is the system's error. Later errors name `path`, the file that
  // the caller writes.
  static Result<OutputFile> duplicate(int fd, std::string path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Closes without reporting; call close() to learn whether the last bytes reached the file.
  ~OutputFile() override;

  // Each failure is the path, ": " and the system's error.
  Status write(const std::uint8_t* data, std::size_t size) override;
  // Writes the buffered bytes out.
  Status flush();
  // Flushes and moves the write position, as lseek does; returns the new position.
  Result<off_t> seek(off_t offset, int whence);
  // Flushes and reports the file's size.
  Result<off_t> size();
  // Flushes and closes; both failures are reported.
  Status close();

 private:
  OutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  Error failed(int error_number) const;

  int fd_ = -1;
  std::string path_;
  std::size_t used_ = 0;
  std::array<std::uint8_t, kBufferSize> buffer_{};
};

}  // namespace morfanto::native::imaging
