// Speech to timed text with whisper-cli, and the speech models it needs.
#include "transcribe_commands.hpp"

namespace morfanto::commands::transcribe {

void add_commands(CommandTable& table) { table.push_back(transcribe_command()); }

}  // namespace morfanto::commands::transcribe
