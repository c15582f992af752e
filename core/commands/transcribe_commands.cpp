// Speech to timed text with whisper-cli, and the speech models it needs.
#include "transcribe/transcribe_commands.hpp"

namespace morfanto {

void add_transcribe_commands(CommandTable& table) {
  table.push_back(transcription::transcribe_command());
}

}  // namespace morfanto
