// The media-tool commands, one per file; add_media_commands puts them in the table.
#pragma once

#include "lib/command.hpp"

namespace morfanto::media {

Command ffmpeg_run_command();
Command ffmpeg_text_command();
Command ffmpeg_bytes_command();
Command ffprobe_command();
Command test_encoder_command();
Command ocr_command();
Command tts_command();
Command voices_command();

}  // namespace morfanto::media
