// ffmpeg, ffprobe, encoder tests, text recognition and speech.
#include "media_commands.hpp"

namespace morfanto::commands::media {

void add_commands(CommandTable& table) {
  table.push_back(voices_command());
  table.push_back(tts_command());
  table.push_back(ocr_command());
  table.push_back(test_encoder_command());
  table.push_back(ffmpeg_text_command());
  table.push_back(ffmpeg_bytes_command());
  table.push_back(ffmpeg_run_command());
  table.push_back(ffprobe_command());
}

}  // namespace morfanto::commands::media
