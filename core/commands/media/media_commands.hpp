// The media-tool commands, one per file; add_commands (media_table.cpp) puts them in the table.
#pragma once

#include "dispatch/command.hpp"

namespace morfanto::commands::media {

Command ffmpeg_run_command();
Command ffmpeg_text_command();
Command ffmpeg_bytes_command();
Command ffprobe_command();
Command test_encoder_command();
Command ocr_command();
Command tts_command();
Command voices_command();

void add_commands(CommandTable& table);

}  // namespace morfanto::commands::media
