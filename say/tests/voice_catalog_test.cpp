/*
 * Checks three things: that listing lines parse back into name and language, that lookup by name
 * ignores ASCII case, and that every installed voice offered can be found again by its name and
 * can speak.
 */
#include "voice_catalog.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "speech.hpp"

namespace morfanto::say {
namespace {

// Splits a listing line the way the core's voice list reader does.
std::vector<std::string> words_before_hash(const std::string& line) {
  // Everything from the first "#" on is the sample sentence. The rest splits on whitespace, so the
  // last word is the language and the others, joined by single blanks, form the name.
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(VoiceCatalog, ListingLinesGiveBackNameAndLanguage) {
  const std::vector<VoiceEntry> voices = {{"Italian", "it", "roa/it"},
                                          {"English (America)", "en-us", "gmw/en-US"},
                                          {"Māori", "mi", "poz/mi"}};
  std::istringstream listing(voice_listing(voices));
  std::size_t index = 0;
  for (std::string line; std::getline(listing, line); ++index) {
    ASSERT_LT(index, voices.size());
    ASSERT_NE(line.find('#'), std::string::npos) << line;
    std::vector<std::string> words = words_before_hash(line);
    ASSERT_GE(words.size(), 2u) << line;
    EXPECT_EQ(words.back(), voices[index].language);
    words.pop_back();
    std::string name;
    for (const auto& word : words) name += (name.empty() ? "" : " ") + word;
    EXPECT_EQ(name, voices[index].name);
  }
  EXPECT_EQ(index, voices.size());
}

TEST(VoiceCatalog, FindsNamesIgnoringLetterCase) {
  const std::vector<VoiceEntry> voices = {{"Italian", "it", "roa/it"},
                                          {"English (America)", "en-us", "gmw/en-US"}};
  ASSERT_TRUE(find_voice(voices, "english (america)"));
  EXPECT_EQ(find_voice(voices, "english (america)")->identifier, "gmw/en-US");
  EXPECT_EQ(find_voice(voices, "Italian")->identifier, "roa/it");
  EXPECT_FALSE(find_voice(voices, "Italiano"));
  // A language code is not a name, so "it" finds nothing.
  EXPECT_FALSE(find_voice(voices, "it"));
}

// Every installed voice that the listing offers can be loaded and speaks.
TEST(VoiceCatalog, EveryListedVoiceSpeaks) {
  // The Speech object is created before installed_voices, which needs espeak-ng initialised, and
  // it is reused to load every voice.
  Speech speech;
  const std::vector<VoiceEntry> voices = installed_voices();
  ASSERT_GT(voices.size(), 10u);
  bool italian = false;
  for (const VoiceEntry& voice : voices) {
    SCOPED_TRACE(voice.name);
    // No identifier may contain "mb", since voices that need MBROLA are left out.
    EXPECT_EQ(voice.identifier.find("mb"), std::string::npos);
    EXPECT_EQ(voice.name.find("  "), std::string::npos);
    // Names must have no double blanks and no leading blank, or the listing could not give them
    // back.
    EXPECT_EQ(voice.name, voice.name.substr(voice.name.find_first_not_of(' ')));
    const auto found = find_voice(voices, voice.name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->identifier, voice.identifier);
    EXPECT_NO_THROW(speech.use_voice(*found));
    // Speaking "1" must give some output with each voice.
    EXPECT_FALSE(speech.speak("1").empty());
    if (voice.language == "it" && voice.name.find("Ital") != std::string::npos) italian = true;
  }
  EXPECT_TRUE(italian);
}

}  // namespace
}  // namespace morfanto::say
