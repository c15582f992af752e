// fs_mkdirp: a folder with its missing parents.
#include "file_bodies.hpp"
#include "make_folders.hpp"

namespace morfanto::commands {

CommandResult fs_mkdirp(const std::string& path) {
  if (std::optional<std::string> error = make_folders(path)) return Failure{std::move(*error)};
  return Json(nullptr);
}

}  // namespace morfanto::commands
