#include "imaging/decode/temporary_png.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "common/os_error.hpp"
#include "imaging/decode/errors.hpp"

namespace morfanto::native::imaging::decode {

namespace {

std::atomic<std::uint64_t> calls{0};

std::string hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4)
    text[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return text;
}

// A part that is unique to this call within the process (the counter) and hard to guess (random
// bits), so that no other user can prepare the name in a shared folder.
std::string unique_part() {
  std::uint64_t random = 0;
  if (getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    random =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  return std::to_string(calls.fetch_add(1)) + "-" + hex(random);
}

}  // namespace

std::string temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

Result<TemporaryPng> TemporaryPng::create(const std::string& folder) {
  const std::string prefix = folder + "/" + "morfanto-sips-" + std::to_string(getpid()) + "-";
  constexpr int kAttempts = 100;
  int error = EEXIST;
  for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
    std::string path = prefix + unique_part() + ".png";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return TemporaryPng(std::move(path));
    }
    error = errno;
  }
  return os_error(error);
}

TemporaryPng::TemporaryPng(TemporaryPng&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

TemporaryPng::~TemporaryPng() {
  if (!path_.empty()) unlink(path_.c_str());  // a failed removal is ignored
}

}  // namespace morfanto::native::imaging::decode
