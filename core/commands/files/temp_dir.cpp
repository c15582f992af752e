// Temporary folders: prefix + nanoseconds since the epoch in hex + attempt number.
#include "commands/files/temp_dir.hpp"

#include <sys/stat.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "common/path.hpp"
#include "common/text.hpp"
#include "file_errors.hpp"
#include "make_folders.hpp"

namespace morfanto::commands::files {
namespace {

constexpr std::string_view temp_dir_failure = "Impossibile creare una cartella temporanea";

std::string system_temp_folder() {
  if (const char* folder = std::getenv("TMPDIR"); folder != nullptr && folder[0] != '\0')
    return folder;
  return "/tmp";
}

template <typename Number>
std::string digits(Number value, int base) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
  return std::string(buffer, result.ptr);
}

std::string nanoseconds_hex() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch);
  const std::int64_t count = nanoseconds.count();
  return digits(static_cast<std::uint64_t>(count < 0 ? 0 : count), 16);
}

}  // namespace

Result<std::string> fs_temp_dir(std::string_view prefix) {
  // The prefix names a folder inside the temporary folder, never a way out of it.
  if (prefix.find('/') != std::string_view::npos || prefix.find("..") != std::string_view::npos)
    return Error(std::string(temp_dir_failure));
  const std::string folder = system_temp_folder();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name(prefix);
    name += nanoseconds_hex();
    name += digits(attempt, 10);
    const std::string path = join_path(folder, name);
    // The system's temporary folder is shared by every user: keep the work private.
    if (!has_nul(path) && ::mkdir(path.c_str(), 0700) == 0) return utf8_lossy(path);
  }
  return Error(std::string(temp_dir_failure));
}

}  // namespace morfanto::commands::files
