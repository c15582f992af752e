// whisper-cli's JSON result turned into timed text segments.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dispatch/call.hpp"
#include "dispatch/command.hpp"

namespace morfanto::commands::transcribe {

struct TranscriptSegment {
  double start = 0;  // seconds from the start of the file
  double end = 0;
  std::string text;  // trimmed, never empty
};

// One segment per element with a non-empty trimmed "text", times from "offsets" → "from"/"to"
// in milliseconds (0 when missing or not numbers). Order kept; nothing sorted or checked.
std::vector<TranscriptSegment> read_transcript(const nlohmann::json& elements);

// The segments of a whole result text: invalid UTF-8 is replaced (the tool can split a character
// across two tokens), a text that is not JSON fails with the reader's error text, and a result
// without a "transcription" array has no segments.
Result<std::vector<TranscriptSegment>> read_result(std::string_view bytes);

// [{"start", "end", "text"}, ...], keys in that order.
Json segments_json(const std::vector<TranscriptSegment>& segments);

}  // namespace morfanto::commands::transcribe
