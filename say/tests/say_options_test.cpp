/*
 * Checks parse_options on argument vectors as the tool receives them after the program name. The
 * cases cover a full speech command line, the "?" voice that asks for a listing, rates held to
 * 80..450 words a minute, and inputs that must raise SayError.
 */
#include "say_options.hpp"

#include <gtest/gtest.h>

#include "say_error.hpp"

namespace morfanto::say {
namespace {

TEST(SayOptions, ReadsTheSpeechCommandLine) {
  const SayOptions options =
      parse_options({"-v", "Italian", "-r", "180", "-o", "/tmp/x y.aiff", "-f", "/tmp/testo.txt"});
  EXPECT_FALSE(options.list_voices);
  EXPECT_EQ(options.voice, "Italian");
  EXPECT_EQ(options.words_per_minute, 180);
  EXPECT_EQ(options.output, "/tmp/x y.aiff");
  EXPECT_EQ(options.text_file, "/tmp/testo.txt");
}

TEST(SayOptions, QuestionMarkVoiceListsVoices) {
  EXPECT_TRUE(parse_options({"-v", "?"}).list_voices);
}

// Rates that are out of range or overflow are held to the nearer end rather than refused. "200.6"
// is taken as 201, not cut down to 200.
TEST(SayOptions, RatesAreHeldToTheSynthesiserRange) {
  const struct {
    const char* text;
    int held;
  } cases[] = {{"180", 180},
               {"-23", 80},
               {"0", 80},
               {"23", 80},
               {"450", 450},
               {"451", 450},
               {"99999999999", 450},
               {"-9223372036854775808", 80},
               {"200.6", 201}};
  for (const auto& c : cases)
    EXPECT_EQ(parse_options({"-r", c.text, "-o", "a.wav", "-f", "t"}).words_per_minute, c.held)
        << c.text;
}

// Refused cases: a word or "nan" as the rate, no -f or no -o, an unknown flag, and -f with no
// value after it.
TEST(SayOptions, RefusesWhatItCannotTake) {
  const std::vector<std::vector<std::string>> cases = {
      {"-r", "veloce", "-o", "a.wav", "-f", "t"},
      {"-r", "nan", "-o", "a.wav", "-f", "t"},
      {"-o", "a.wav"},
      {"-f", "t"},
      {"-x", "1", "-o", "a.wav", "-f", "t"},
      {"-o", "a.wav", "-f"},
  };
  for (const auto& arguments : cases) EXPECT_THROW(parse_options(arguments), SayError);
}

}  // namespace
}  // namespace morfanto::say
