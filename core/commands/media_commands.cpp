// ffmpeg, ffprobe, encoder tests, text recognition and speech.
#include "media/media_commands.hpp"

namespace morfanto {

void add_media_commands(CommandTable& table) {
  table.push_back(media::voices_command());
  table.push_back(media::tts_command());
  table.push_back(media::ocr_command());
  table.push_back(media::test_encoder_command());
  table.push_back(media::ffmpeg_text_command());
  table.push_back(media::ffmpeg_bytes_command());
  table.push_back(media::ffmpeg_run_command());
  table.push_back(media::ffprobe_command());
}

}  // namespace morfanto
