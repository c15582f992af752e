// The media-library commands, one per file; add_commands (library_table.cpp) puts them in the
// table. Each makes one call into the native media library on the blocking pool.
#pragma once

#include "dispatch/command.hpp"

namespace morfanto::commands::library {

Command hald_identity_command();
Command hald_read_command();
Command spectrum_command();
Command image_thumb_command();
Command lut_preview_command();
Command image_process_command();

void add_commands(CommandTable& table);

}  // namespace morfanto::commands::library
