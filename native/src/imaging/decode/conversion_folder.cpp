/*
 * Creates a private temporary folder for one converter run, links the input file into it under a
 * plain name, and deletes the folder and its contents when the owner is destroyed; a moved-from
 * object holds an empty path and removes nothing.
 */
#include "imaging/decode/conversion_folder.hpp"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/os_error.hpp"
#include "common/path.hpp"
#include "imaging/decode/errors.hpp"
#include "imaging/decode/temporary_png.hpp"

namespace morfanto::native::imaging::decode {

namespace {

// Keeps the extension's leading run of lowercase letters and digits: "tif~1" yields "tif", and an
// extension starting with any other character yields an empty string.
std::string plain_extension(const std::string& path) {
  const std::string extension = extension_of(path);
  std::size_t end = 0;
  while (end < extension.size() && ((extension[end] >= 'a' && extension[end] <= 'z') ||
                                    (extension[end] >= '0' && extension[end] <= '9')))
    ++end;
  return extension.substr(0, end);
}

}  // namespace

Result<ConversionFolder> ConversionFolder::create() {
  std::string folder = temporary_folder();
  if (folder.back() != '/') folder += '/';
  std::string pattern = folder + "morfanto-sips-" + std::to_string(getpid()) + "-XXXXXX";
  // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the real folder's
  // path.
  if (mkdtemp(pattern.data()) == nullptr) return os_error(errno);
  return ConversionFolder(std::move(pattern));
}

ConversionFolder::ConversionFolder(ConversionFolder&& other) noexcept
    : path_(std::move(other.path_)) {
  // Clearing the source gives it an empty path, which its destructor treats as nothing to remove.
  other.path_.clear();
}

ConversionFolder::~ConversionFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Result<std::string> ConversionFolder::link_input(const std::string& input) const {
  std::error_code error;
  // An absolute target keeps the link valid when it is followed from inside the folder, whatever
  // the current directory is.
  const auto target = std::filesystem::absolute(input, error);
  if (error) return os_error(error.value());
  const std::string extension = plain_extension(input);
  std::string name = extension.empty() ? "input" : "input." + extension;
  if (symlink(target.c_str(), (path_ + "/" + name).c_str()) != 0) return os_error(errno);
  return name;
}

}  // namespace morfanto::native::imaging::decode
