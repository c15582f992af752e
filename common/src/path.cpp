/*
 * Works on path text only, never the file system, with '/' as the only separator.
 */
#include "common/path.hpp"

#include "common/ascii.hpp"

namespace morfanto {

std::string extension_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A name starting with its only dot, such as ".profile", has no extension; "a.TAR" gives "tar".
  if (dot == std::string_view::npos || dot == 0) return "";
  return ascii_lowercase(name.substr(dot + 1));
}

std::string parent_of(std::string_view path) {
  std::size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return "";  // empty, or only slashes
  const std::size_t slash = path.rfind('/', end);
  if (slash == std::string_view::npos) return "";
  const std::size_t parent_end = path.find_last_not_of('/', slash);
  // Slashes after the parent are dropped: "a/b//" gives "a", and "/a" gives "/".
  if (parent_end == std::string_view::npos) return "/";
  return std::string(path.substr(0, parent_end + 1));
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace morfanto
