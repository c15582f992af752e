// The file commands, one per file; add_commands (file_table.cpp) puts them in the table.
#pragma once

#include "dispatch/command.hpp"

namespace morfanto::commands::files {

Command fs_size_command();
Command fs_exists_command();
Command data_dir_command();
Command fs_mkdirp_command();
Command fs_read_dir_command();
Command fs_temp_dir_command();
Command reveal_command();
Command open_path_command();
Command fs_remove_command();
Command fs_write_bytes_command();
Command fs_read_bytes_command();
Command fs_write_text_command();
Command fs_read_text_command();

void add_commands(CommandTable& table);

}  // namespace morfanto::commands::files
