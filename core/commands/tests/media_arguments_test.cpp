/*
 * Tests the pure helpers behind the media commands. words_per_minute turns a speed factor into a
 * speech rate. speech_arguments builds the speech tool's argument list from a voice, a speed, an
 * output path and a text path. ocr_language_tags joins language codes into one comma-separated
 * string. The cases pin down how the rate is rounded and clamped, when the voice flag is left out,
 * and which codes are mapped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "commands/media/ocr_languages.hpp"
#include "commands/media/speech_arguments.hpp"

namespace morfanto::test {

using namespace commands::media;
namespace {

using Strings = std::vector<std::string>;

TEST(SpeechRate, SpeedTimes180RoundedAwayFromZero) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  const struct {
    double rate;
    std::int64_t words;
  } cases[] = {
      {1, 180},
      {0.5, 90},
      {0.125, 23},
      {-0.125, -23},
      {2, 360},
      {0, 0},
      {1.0 / 360, 1},
      {-1.0 / 360, -1},
      {0.01, 2},
      {NAN, 0},
      {INFINITY, kMax},
      {-INFINITY, kMin},
      {1e300, kMax},
      {-1e300, kMin},
      // -2^63 is still representable; just above 2^63 is not.
      {-9223372036854775808.0 / 180, kMin},
      {9223372036854775808.0 / 180, kMax},
  };
  for (const auto& c : cases) EXPECT_EQ(words_per_minute(c.rate), c.words) << c.rate;
}

TEST(SpeechArguments, VoiceOnlyWhenGiven) {
  // The voice flag appears only for a non-empty name; both nullopt and "" drop it. The rate is
  // written as the integer from words_per_minute.
  EXPECT_EQ(speech_arguments("Italian", 1, "/o/voce.aiff", "/t/testo.txt"),
            (Strings{"-v", "Italian", "-r", "180", "-o", "/o/voce.aiff", "-f", "/t/testo.txt"}));
  EXPECT_EQ(speech_arguments(std::nullopt, 0.5, "out.aiff", "t.txt"),
            (Strings{"-r", "90", "-o", "out.aiff", "-f", "t.txt"}));
  EXPECT_EQ(speech_arguments("", -0.125, "out.aiff", "t.txt"),
            (Strings{"-r", "-23", "-o", "out.aiff", "-f", "t.txt"}));
  // -INFINITY clamps to the int64 minimum, so all of its digits reach the argument list.
  EXPECT_EQ(speech_arguments(std::nullopt, -INFINITY, "o", "t"),
            (Strings{"-r", "-9223372036854775808", "-o", "o", "-f", "t"}));
}

TEST(OcrLanguages, MapsTheFiveCodesAndKeepsTheRest) {
  const struct {
    Strings codes;
    std::string tags;
  } cases[] = {
      {{"ita", "eng"}, "it-IT,en-US"},
      {{"fra", "deu", "spa"}, "fr-FR,de-DE,es-ES"},
      {{"ITA", "por", "ita"}, "ITA,por,it-IT"},
      {{"eng", "eng"}, "en-US,en-US"},
      {{" ita"}, " ita"},
      {{""}, ""},
      {{}, ""},
  };
  // Only the exact lowercase codes are mapped. Upper-case codes and codes with a leading space
  // pass through unchanged, duplicates are kept, and an empty list gives "".
  for (const auto& c : cases) EXPECT_EQ(ocr_language_tags(c.codes), c.tags);
}

}  // namespace
}  // namespace morfanto::test
