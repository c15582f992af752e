// Folder creation with missing parents, shared by fs_mkdirp, data_dir and fs_write_bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morfanto::commands {

// Creates the folder and its missing parents (mode 0777 before the umask); a folder that already
// exists is success. Returns the error text on failure.
std::optional<std::string> make_folders(const std::string& path);

// The folder part of a path, trailing slashes ignored; "" when the path has none.
std::string parent_of(std::string_view path);

// `folder` + "/" + `name`, without doubling a slash the folder ends with.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace morfanto::commands
