// Sound files of 16-bit mono samples: AIFF (big-endian, COMM and SSND chunks) and WAV (PCM).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace morfanto::say {

enum class SoundFormat { Aiff, Wav };

// The format that a path's extension names (".aiff", ".aif", ".wav", in any letter case).
std::optional<SoundFormat> format_for_path(std::string_view path);

// The whole file; throws SayError when the samples do not fit in one file.
std::vector<std::uint8_t> encode_sound(SoundFormat format, std::span<const std::int16_t> samples,
                                       std::uint32_t sample_rate);

}  // namespace morfanto::say
