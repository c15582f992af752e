// Folder creation with missing parents, shared by fs_mkdirp, data_dir and fs_write_bytes.
#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace morfanto::commands::files {

// Creates the folder and its missing parents (mode 0777 before the umask); a folder that already
// exists is success.
Status make_folders(const std::string& path);

}  // namespace morfanto::commands::files
