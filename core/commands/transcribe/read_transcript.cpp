/*
 * Turns whisper-cli's JSON result text into timed segments, and segments back into JSON records.
 * read_result parses the text and finds the "transcription" array, and read_transcript walks its
 * elements. The two helpers give a neutral value (0 or an empty view) for any element of the wrong
 * shape, so a malformed element is dropped or timed at 0 and never throws. segments_json builds
 * the list the command answers with.
 */
#include "read_transcript.hpp"

#include "common/text.hpp"

namespace morfanto::commands::transcribe {
namespace {

// Any missing or non-numeric step along element → "offsets" → key gives 0 instead of an exception.
double milliseconds_at(const nlohmann::json& element, const char* key) {
  if (!element.is_object()) return 0;
  const auto offsets = element.find("offsets");
  if (offsets == element.end() || !offsets->is_object()) return 0;
  const auto value = offsets->find(key);
  if (value == offsets->end() || !value->is_number()) return 0;
  return value->get<double>();
}

// The view points into the element's own string, so it lives only as long as the JSON;
// read_transcript copies it before returning.
std::string_view text_of(const nlohmann::json& element) {
  if (!element.is_object()) return {};
  const auto text = element.find("text");
  if (text == element.end() || !text->is_string()) return {};
  return text->get_ref<const std::string&>();
}

}  // namespace

std::vector<TranscriptSegment> read_transcript(const nlohmann::json& elements) {
  std::vector<TranscriptSegment> segments;
  for (const nlohmann::json& element : elements) {
    const std::string_view text = trim_white_space(text_of(element));
    if (text.empty()) continue;
    // Milliseconds over 1000 give seconds: "from" 1500 and "to" 4200 become start 1.5 and end 4.2.
    segments.push_back({milliseconds_at(element, "from") / 1000,
                        milliseconds_at(element, "to") / 1000, std::string(text)});
  }
  return segments;
}

Result<std::vector<TranscriptSegment>> read_result(std::string_view bytes) {
  nlohmann::json result;
  try {
    result = nlohmann::json::parse(utf8_lossy(bytes));
  } catch (const nlohmann::json::exception& e) {
    // The parser's exception text becomes the error message, so a caller sees the reader's own
    // words.
    return Error(e.what());
  }
  // Valid JSON of an unexpected shape is not an error: it yields an empty list.
  if (!result.is_object()) return std::vector<TranscriptSegment>{};
  const auto transcription = result.find("transcription");
  if (transcription == result.end() || !transcription->is_array())
    return std::vector<TranscriptSegment>{};
  return read_transcript(*transcription);
}

Json segments_json(const std::vector<TranscriptSegment>& segments) {
  Json list = Json::array();
  for (const TranscriptSegment& segment : segments) {
    Json record = Json::object();
    record["start"] = segment.start;
    record["end"] = segment.end;
    record["text"] = segment.text;
    list.push_back(std::move(record));
  }
  return list;
}

}  // namespace morfanto::commands::transcribe
