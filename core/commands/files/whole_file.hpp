// Whole-file reads and writes, from and into memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morfanto::commands {

// Reads the whole file into `contents`. Returns the error text (without the path) on failure.
std::optional<std::string> read_whole_file(const std::string& path, std::string& contents);

// Creates or truncates the file (mode 0666 before the umask) and writes `data` into it. Returns the
// error text (without the path) on failure.
std::optional<std::string> write_whole_file(const std::string& path, std::string_view data);

}  // namespace morfanto::commands
