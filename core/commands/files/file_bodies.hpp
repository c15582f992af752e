// Bodies of the file commands; file_commands.cpp decodes their arguments and registers them.
#pragma once

#include <string>

#include "lib/command.hpp"

namespace morfanto::commands {

CommandResult fs_size(const std::string& path);
CommandResult fs_exists(const std::string& path);
CommandResult data_dir();
CommandResult fs_mkdirp(const std::string& path);
CommandResult fs_read_dir(const std::string& path);
// Reads the raw body and the `x-path` header itself.
CommandResult fs_write_bytes(const Args& args);
CommandResult reveal(const std::string& path);
CommandResult open_path(const std::string& path);
CommandResult fs_read_text(const std::string& path);
CommandResult fs_read_bytes(const std::string& path);
CommandResult fs_write_text(const std::string& path, const std::string& text);
CommandResult fs_remove(const std::string& path);

}  // namespace morfanto::commands
