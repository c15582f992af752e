// Paths as text: the parts a name is made of, without touching the file system.
#pragma once

#include <string>
#include <string_view>

namespace morfanto {

// The extension of the path's file name in ASCII lower case, without its dot: what follows the
// name's last "." unless that dot starts the name (".profile" has none). "" when there is none.
std::string extension_of(std::string_view path);

// The folder part of a path, trailing slashes ignored; "" when the path has none.
std::string parent_of(std::string_view path);

// `folder` + "/" + `name`, without doubling a slash the folder ends with.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace morfanto
