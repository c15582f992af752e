// fs_read_dir: the names in a folder, hidden ones included, in byte order.
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/text.hpp"
#include "file_commands.hpp"
#include "file_errors.hpp"

namespace morfanto::commands::files {

namespace {

CommandResult fs_read_dir(const std::string& path) {
  if (has_nul(path)) return Error(std::string(nul_in_file_name));
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) return Error(system_error_text(errno));
  std::vector<std::string> names;
  // readdir ends the listing on an unreadable entry; what was read so far is kept.
  while (const dirent* entry = ::readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.push_back(utf8_lossy(std::string_view(entry->d_name)));
  }
  ::closedir(folder);
  // std::string compares as unsigned bytes, so capitals sort before small letters.
  std::stable_sort(names.begin(), names.end());
  return Json(names);
}

}  // namespace

Command fs_read_dir_command() {
  return {"fs_read_dir", RunsOn::Dispatcher,
          [](const Args& args) { return fs_read_dir(args.text("path")); }};
}

}  // namespace morfanto::commands::files
