// Reading whisper-cli's progress lines ("... progress =  45%") from its error stream.
#pragma once

#include <optional>
#include <string_view>

#include "progress.hpp"

namespace morfanto::commands::transcribe {

// The record a progress line stands for: every ASCII digit after the first "progress =", read as
// one whole percentage (so "4.5" reads as 45), fraction capped at 0.99. Nothing for other lines.
std::optional<Progress> whisper_progress_of(std::string_view line);

// The error-segment callback of the whisper-cli run: sends the line's record, if any.
void whisper_progress(Channel& channel, std::string_view line);

}  // namespace morfanto::commands::transcribe
