// The WAV file that ffmpeg converts the audio into before whisper-cli reads it.
#pragma once

#include <string>

#include "common/result.hpp"

namespace morfanto::commands::transcribe {

// Whether the WAV file is whole: a RIFF/WAVE header whose sizes match the file's length (modulo
// 2^32, as ffmpeg writes them past 4 GiB). ffmpeg writes placeholder sizes first and the real ones
// only when it finishes, so a file cut short (a full disk) is told apart from a whole one; whisper
// would transcribe a cut file without a word. The error says what is wrong, for the user.
Status check_converted_wav(const std::string& path);

}  // namespace morfanto::commands::transcribe
