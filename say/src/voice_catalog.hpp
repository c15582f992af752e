// The voices morfanto-say offers: espeak-ng's own voices that can speak here, under names that
// read well and that `-v` accepts again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morfanto::say {

struct VoiceEntry {
  std::string name;        // single blanks only, no "#"
  std::string language;    // espeak-ng's language code, e.g. "it" or "en-us"
  std::string identifier;  // the voice file, relative to espeak-ng's voice folder
};

// espeak-ng must be initialised. Voices that need MBROLA are left out.
std::vector<VoiceEntry> installed_voices();

// One line per voice: name, blanks, language, blanks, "# " and a sample sentence.
std::string voice_listing(const std::vector<VoiceEntry>& voices);

// The voice of that name, ASCII letter case aside (the listed names differ in more than case).
std::optional<VoiceEntry> find_voice(const std::vector<VoiceEntry>& voices, std::string_view name);

}  // namespace morfanto::say
