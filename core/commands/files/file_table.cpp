// The file commands: metadata, listings, folders, whole-file reads and writes, removal, temporary
// folders, and showing or opening a file on the desktop.
#include "file_commands.hpp"

namespace morfanto::commands::files {

void add_commands(CommandTable& table) {
  table.push_back(fs_size_command());
  table.push_back(fs_exists_command());
  table.push_back(data_dir_command());
  table.push_back(fs_mkdirp_command());
  table.push_back(fs_read_dir_command());
  table.push_back(fs_temp_dir_command());
  table.push_back(reveal_command());
  table.push_back(open_path_command());
  table.push_back(fs_remove_command());
  table.push_back(fs_write_bytes_command());
  table.push_back(fs_read_bytes_command());
  table.push_back(fs_write_text_command());
  table.push_back(fs_read_text_command());
}

}  // namespace morfanto::commands::files
