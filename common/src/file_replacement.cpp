#include "common/file_replacement.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <variant>

#include "common/path.hpp"
#include "common/text.hpp"
#include "common/whole_file.hpp"

namespace morfanto {
namespace {

struct Target {
  std::string path;  // where the rename lands: the path, or the file a symbolic link names
  bool exists = false;
  mode_t permissions = 0;
};

// Where the new content must go. Renaming onto a symbolic link would replace the link, so an
// existing file is reached through realpath; anything but a regular file is refused, since a
// rename would put a file in place of a folder, a device or a FIFO.
std::variant<Target, std::string> find_target(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    // A missing file is made; a path that cannot be reached fails like the creation would.
    if (errno == ENOENT) return Target{path};
    return system_error_text(errno);
  }
  if (S_ISDIR(info.st_mode)) return system_error_text(EISDIR);
  if (!S_ISREG(info.st_mode)) return std::string(not_a_regular_file);
  // The rename needs only the folder's permission: a file the user may not write stays as it is.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return system_error_text(errno);
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return system_error_text(errno);
  return Target{real.get(), true, static_cast<mode_t>(info.st_mode & 0777)};
}

std::string random_hex() {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value)
    value = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i, value >>= 4) text += digits[value & 15];
  return text;
}

// A new hidden file in the target's folder, made exclusively so that no other file is ever
// opened by mistake. Its name has a fixed length of 30 bytes whatever the target's. Mode 0666
// lets the umask and the folder's default ACL apply as for any new file.
std::variant<UniqueFd, std::string> create_sibling(const std::string& target,
                                                   std::string& sibling) {
  const std::string parent = parent_of(target);
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    sibling = join_path(parent.empty() ? "." : parent, ".morfanto-" + random_hex() + ".tmp");
    UniqueFd file(::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.is_open()) return file;
    error = errno;
  }
  sibling.clear();
  return system_error_text(error);
}

}  // namespace

Result<FileReplacement> FileReplacement::begin(const std::string& path) {
  if (has_nul(path)) return Error(std::string(nul_in_file_name));
  auto found = find_target(path);
  if (auto* error = std::get_if<std::string>(&found)) return Error(std::move(*error));
  Target& target = std::get<Target>(found);

  std::string sibling;
  auto created = create_sibling(target.path, sibling);
  if (auto* error = std::get_if<std::string>(&created)) return Error(std::move(*error));
  return FileReplacement(std::move(target.path), target.exists, target.permissions,
                         std::move(sibling), std::move(std::get<UniqueFd>(created)));
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)),
      target_exists_(other.target_exists_),
      permissions_(other.permissions_),
      temporary_(std::exchange(other.temporary_, {})),
      file_(std::move(other.file_)) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    discard();
    target_ = std::move(other.target_);
    target_exists_ = other.target_exists_;
    permissions_ = other.permissions_;
    temporary_ = std::exchange(other.temporary_, {});
    file_ = std::move(other.file_);
  }
  return *this;
}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::discard() {
  file_.close();
  if (!temporary_.empty()) ::unlink(std::exchange(temporary_, {}).c_str());
}

Status FileReplacement::commit() {
  if (temporary_.empty()) return Error(system_error_text(EBADF));
  const auto step = [&]() -> int {
    if (target_exists_ && ::fchmod(file_.get(), static_cast<mode_t>(permissions_)) != 0)
      return errno;
    // The rename must not reach the disk before the data does, or a crash could leave an empty
    // file where the old one was. EINVAL: a file system that has nothing to flush.
    if (::fsync(file_.get()) != 0 && errno != EINVAL) return errno;
    if (const int error = file_.close(); error != 0) return error;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return errno;
    return 0;
  };
  if (const int error = step(); error != 0) {
    discard();
    return Error(system_error_text(error));
  }
  temporary_.clear();
  return Unit{};
}

Status make_parent_folders(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return Unit{};
  std::error_code failure;
  std::filesystem::create_directories(parent, failure);
  if (failure) return Error(system_error_text(failure.value()));
  return Unit{};
}

}  // namespace morfanto
