// whisper-cli's JSON result read into segments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/transcribe/read_transcript.hpp"

namespace morfanto::test {

using namespace commands::transcribe;
namespace {

// A failed read becomes a test failure carrying the reader's message and returns no segments, so
// the caller then fails on size instead of calling value() on an error.
std::vector<TranscriptSegment> segments_of(const std::string& text) {
  auto result = read_result(text);
  if (!result) {
    ADD_FAILURE() << result.error().message();
    return {};
  }
  return result.value();
}

// One row of the table; name goes into SCOPED_TRACE so a failure says which case it came from.
struct ResultCase {
  const char* name;
  std::string json;
  std::vector<TranscriptSegment> expected;
};

// The cases trace how elements are read: "offsets" from and to become seconds (1500 gives 1.5,
// -250.5 gives -0.2505), "timestamps" is ignored, a "to" below "from" (9000, 100) is kept as 9 and
// 0.1, and elements stay in input order. A non-number offset or a non-object "offsets" gives 0.
// Text is trimmed, including U+00A0 and U+3000. Blank text, non-object elements and non-string
// text are dropped. A missing, non-array or non-object transcription gives no segments.
TEST(ReadResult, TurnsElementsIntoTrimmedTimedSegments) {
  const ResultCase cases[] = {
      {"offsets in milliseconds, text trimmed",
       R"({"transcription": [{"timestamps": {"from": "00:00:01,500"},
           "offsets": {"from": 1500, "to": 3250}, "text": " Ciao "}]})",
       {{1.5, 3.25, "Ciao"}}},
      {"blank text dropped, order kept, no sorting",
       R"({"transcription": [{"offsets": {"from": 5000, "to": 6000}, "text": " dopo"},
                             {"offsets": {"from": 0, "to": 1}, "text": " \t\n "},
                             {"offsets": {"from": 9000, "to": 100}, "text": "prima"}]})",
       {{5, 6, "dopo"}, {9, 0.1, "prima"}}},
      {"missing or odd offsets give 0",
       R"({"transcription": [{"text": "senza"}, {"offsets": {"from": "1", "to": -250.5},
           "text": "metà"}, {"offsets": 7, "text": "x"}]})",
       {{0, 0, "senza"}, {0, -0.2505, "metà"}, {0, 0, "x"}}},
      {"elements that are not objects, or texts that are not strings, are skipped",
       R"({"transcription": [3, "testo", null, {"text": 12}, {"text": "\u00a0sì\u3000"}]})",
       {{0, 0, "sì"}}},
      {"no transcription key", R"({"result": {"language": "it"}})", {}},
      {"transcription that is not an array", R"({"transcription": {"text": "no"}})", {}},
      {"a result that is not an object", R"([{"text": "no"}])", {}},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TranscriptSegment> got = segments_of(c.json);
    // Size is asserted first so the indexed loop below never reads past either vector.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].start, c.expected[i].start);
      EXPECT_DOUBLE_EQ(got[i].end, c.expected[i].end);
      EXPECT_EQ(got[i].text, c.expected[i].text);
    }
  }
}

// Each lone byte of the split character becomes U+FFFD (EF BF BD) in its own segment, and the
// first text's leading space is still trimmed.
TEST(ReadResult, ReplacesInvalidUtf8InsteadOfFailing) {
  // "perché" with its last character cut in two across tokens, as the tool can write it.
  const std::string json =
      "{\"transcription\": [{\"offsets\": {\"from\": 0, \"to\": 900}, "
      "\"text\": \" perch\xc3\"}, {\"offsets\": {\"from\": 900, \"to\": 1200},"
      " \"text\": \"\xa9 no\"}]}";
  const std::vector<TranscriptSegment> got = segments_of(json);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, "perch\xef\xbf\xbd");
  EXPECT_EQ(got[1].text, "\xef\xbf\xbd no");
}

// Empty text, a cut-off array and a bare word all fail, and the error keeps the JSON reader's own
// "parse error" text.
TEST(ReadResult, TextThatIsNotJsonFailsWithTheReadersText) {
  for (const std::string text : {"", "{\"transcription\": [", "risultato"}) {
    auto result = read_result(text);
    ASSERT_FALSE(result.ok()) << text;
    EXPECT_NE(result.error().message().find("parse error"), std::string::npos)
        << result.error().message();
  }
}

// Keys come out as start, end, text, and whole times print as 4.0 and 5.0; an empty list gives
// "[]".
TEST(SegmentsJson, WritesStartEndAndTextInThatOrder) {
  EXPECT_EQ(segments_json({{1.5, 3.25, "Ciao"}, {4, 5, "a tutti"}}).dump(),
            R"([{"start":1.5,"end":3.25,"text":"Ciao"},{"start":4.0,"end":5.0,"text":"a tutti"}])");
  EXPECT_EQ(segments_json({}).dump(), "[]");
}

}  // namespace
}  // namespace morfanto::test
