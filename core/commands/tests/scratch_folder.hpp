// A private folder for one test, removed with everything in it when the test ends, and small
// file helpers.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "temporary_folder.hpp"

namespace morfanto::test {

class ScratchFolder {
 public:
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  test::TemporaryFolder folder_{"morfanto-test-"};
  std::string path_ = folder_.path().string();
};

inline void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool is_folder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True when the path exists as an entry, dangling links included.
inline bool has_entry(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The permission bits of a file, symbolic links followed.
inline mode_t mode_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path);
  return info.st_mode & 07777;
}

// Texts the file commands answer with, for paths that hold a NUL or name nothing.
inline const std::string nul_path = std::string("a") + '\0' + "b";
inline const std::string nul_text = "file name contained an unexpected NUL byte";
inline const std::string not_found = "No such file or directory (os error 2)";

}  // namespace morfanto::test
