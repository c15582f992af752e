/*
 * Buffers writes to a POSIX descriptor and turns each failure into an error that names the path.
 * Small writes gather in the buffer. A write that would overflow it first flushes, then either
 * goes straight to the descriptor when it fills the buffer on its own, or starts a fresh buffer.
 * seek, size and close each flush first, so the system sees every byte before it acts. A
 * moved-from file holds descriptor -1, so its methods report EBADF and its destructor does
 * nothing.
 */
#include "imaging/encode/output_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "common/os_error.hpp"
#include "common/text.hpp"

namespace morfanto::native::imaging {
namespace {

// 0, or the error number of the failed write.
int write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A write interrupted by a signal is retried, and a short write advances the pointer and
      // loops until every byte is out.
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

Result<OutputFile> OutputFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return os_error(errno);
  return OutputFile(fd, path);
}

Result<OutputFile> OutputFile::duplicate(int fd, std::string path) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return os_error(errno);
  return OutputFile(copy, std::move(path));
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      used_(std::exchange(other.used_, 0)) {
  // Only the first used_ bytes carry data, so only those are copied. The source keeps its buffer,
  // but its used_ is now 0.
  std::memcpy(buffer_.data(), other.buffer_.data(), used_);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    used_ = std::exchange(other.used_, 0);
    std::memcpy(buffer_.data(), other.buffer_.data(), used_);
  }
  return *this;
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  // Whatever was written so far stays in the file, as after any other failure.
  if (used_ > 0) write_all(fd_, buffer_.data(), used_);
  ::close(fd_);
}

Error OutputFile::failed(int error_number) const {
  return path_error(path_, os_error(error_number));
}

Status OutputFile::write(const std::uint8_t* data, std::size_t size) {
  if (fd_ < 0) return failed(EBADF);
  // Example: with 8000 bytes buffered, a 100-byte write is copied in. A 300-byte write flushes the
  // 8000, then starts the buffer with its own 300 bytes.
  if (used_ + size <= buffer_.size()) {
    if (size > 0) std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
    return Unit{};
  }
  if (auto flushed = flush(); !flushed) return flushed;
  if (size >= buffer_.size()) {
    if (const int error = write_all(fd_, data, size); error != 0) return failed(error);
    return Unit{};
  }
  std::memcpy(buffer_.data(), data, size);
  used_ = size;
  return Unit{};
}

Status OutputFile::flush() {
  if (fd_ < 0) return failed(EBADF);
  // used_ is cleared before writing, so after a failed flush the unwritten bytes are dropped, not
  // retried.
  const std::size_t pending = std::exchange(used_, 0);
  if (const int error = write_all(fd_, buffer_.data(), pending); error != 0) return failed(error);
  return Unit{};
}

Result<off_t> OutputFile::seek(off_t offset, int whence) {
  if (auto flushed = flush(); !flushed) return std::move(flushed).error();
  const off_t position = ::lseek(fd_, offset, whence);
  if (position < 0) return failed(errno);
  return position;
}

Result<off_t> OutputFile::size() {
  if (auto flushed = flush(); !flushed) return std::move(flushed).error();
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return failed(errno);
  return info.st_size;
}

Status OutputFile::close() {
  if (fd_ < 0) return failed(EBADF);
  Status flushed = flush();
  // The descriptor is closed even when the flush failed, and a flush error takes precedence over a
  // close error.
  const int fd = std::exchange(fd_, -1);
  const int closed = ::close(fd);
  if (!flushed) return flushed;
  if (closed != 0) return failed(errno);
  return Unit{};
}

}  // namespace morfanto::native::imaging
