// The transcription command; add_transcribe_commands puts it in the table.
#pragma once

#include "lib/command.hpp"

namespace morfanto::transcription {

Command transcribe_command();

}  // namespace morfanto::transcription
