#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/media/voice_list.hpp"

namespace morfanto::test {

using namespace commands::media;
namespace {

struct Expected {
  std::string id;
  std::string label;
};

void expect_voices(const std::string& listing, const std::vector<Expected>& expected) {
  const std::vector<Voice> voices = parse_voice_list(listing);
  ASSERT_EQ(voices.size(), expected.size()) << listing;
  for (std::size_t i = 0; i < voices.size(); ++i) {
    EXPECT_EQ(voices[i].id, expected[i].id) << listing;
    EXPECT_EQ(voices[i].label, expected[i].label) << listing;
  }
}

TEST(VoiceList, ReadsOneVoicePerLine) {
  const struct {
    const char* listing;
    std::vector<Expected> voices;
  } cases[] = {
      {"Campana             it_IT    # Ciao, mi chiamo Campana.\n",
       {{"Campana", "Campana (it_IT)"}}},
      {"Organo (Italiano (Italia))   it_IT  # Ciao\n",
       {{"Organo (Italiano (Italia))", "Organo (Italiano (Italia)) (it_IT)"}}},
      // Runs of blanks and tabs collapse; a CR before the LF is dropped.
      {"English   (America)\t en-us # Hello\r\nItalian it #\r\n",
       {{"English (America)", "English (America) (en-us)"}, {"Italian", "Italian (it)"}}},
      // Unicode white space separates words too: no-break space, ideographic space.
      {"Nome\xC2\xA0Lungo\xE3\x80\x80xx # a\n", {{"Nome Lungo", "Nome Lungo (xx)"}}},
      // Only the first "#" counts; a last line without LF counts.
      {"Alice it_IT # uno # due", {{"Alice", "Alice (it_IT)"}}},
      {"Senza cancelletto it_IT\n", {}},
      {"Sola # una parola\n", {}},
      {"   # niente\n", {}},
      {"", {}},
      {"\n\n", {}},
      // Order kept, duplicates kept.
      {"B b # x\nA a # y\nB b # z\n", {{"B", "B (b)"}, {"A", "A (a)"}, {"B", "B (b)"}}},
  };
  for (const auto& c : cases) expect_voices(c.listing, c.voices);
}

TEST(VoiceList, JsonKeepsIdThenLabel) {
  EXPECT_EQ(to_json({"Italian", "Italian (it)"}).dump(),
            R"json({"id":"Italian","label":"Italian (it)"})json");
}

}  // namespace
}  // namespace morfanto::test
