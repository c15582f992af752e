// The command line of the speech tool for one text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morfanto::commands::media {

// The interface's speed (1 = normal) in words per minute: speed × 180, halves away from zero,
// held to the 64-bit range; not-a-number gives 0.
std::int64_t words_per_minute(double rate);

// "-v" voice (only for a voice that is not empty), "-r" words per minute, "-o" output, "-f" text
// file.
std::vector<std::string> speech_arguments(const std::optional<std::string>& voice, double rate,
                                          const std::string& output, const std::string& text_file);

}  // namespace morfanto::commands::media
