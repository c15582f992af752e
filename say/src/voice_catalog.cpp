/*
 * Reads espeak-ng's voice list into VoiceEntry values, prints them as aligned columns and finds
 * one by name. installed_voices skips entries missing a name, language or identifier, as well as
 * MBROLA voices. It also skips names containing '#', languages containing a blank, and any name
 * equal to an earlier one ignoring ASCII case. find_voice uses the same comparison, so every
 * listed name can be found.
 */
#include "voice_catalog.hpp"

#include <espeak-ng/speak_lib.h>

#include <algorithm>

#include "common/ascii.hpp"

namespace morfanto::say {
namespace {

// espeak-ng's names may carry stray or repeated blanks; the voice list is split at blanks.
std::string tidy_name(std::string_view raw) {
  // Leading and trailing blanks are dropped and runs inside are joined into one blank: "  Anna \t
  // Maria " gives "Anna Maria".
  std::string name;
  bool blank = false;
  for (const char c : raw) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blank = true;
      continue;
    }
    // A blank is only written once a following character arrives, which is why no trailing blank
    // remains.
    if (blank && !name.empty()) name.push_back(' ');
    blank = false;
    name.push_back(c);
  }
  return name;
}

std::string sample_sentence(const VoiceEntry& voice) {
  // The base language is the part before the first '-': "pt-br" gives "pt"; with no '-', find
  // returns npos and the whole string is kept.
  const std::string_view base =
      std::string_view(voice.language).substr(0, voice.language.find('-'));
  if (base == "it") return "Ciao, mi chiamo " + voice.name + ".";
  if (base == "fr") return "Bonjour, je m'appelle " + voice.name + ".";
  if (base == "de") return "Hallo, ich heiße " + voice.name + ".";
  if (base == "es") return "Hola, me llamo " + voice.name + ".";
  if (base == "pt") return "Olá, o meu nome é " + voice.name + ".";
  return "Hello, my name is " + voice.name + ".";
}

// Width on screen, counting each UTF-8 character once.
std::size_t characters(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "è" (two bytes) counts
  // as one.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::vector<VoiceEntry> installed_voices() {
  std::vector<VoiceEntry> voices;
  const espeak_VOICE** listed = espeak_ListVoices(nullptr);
  for (; listed != nullptr && *listed != nullptr; ++listed) {
    const espeak_VOICE& voice = **listed;
    if (voice.name == nullptr || voice.languages == nullptr || voice.identifier == nullptr)
      continue;
    const std::string identifier = voice.identifier;
    if (identifier.starts_with("mb/") || identifier.starts_with("mb-")) continue;  // MBROLA
    // The list of languages starts with a priority byte; the first language is the main one.
    VoiceEntry entry{tidy_name(voice.name), tidy_name(voice.languages + 1), identifier};
    if (entry.name.empty() || entry.language.empty() || entry.name.find('#') != std::string::npos ||
        entry.language.find(' ') != std::string::npos)
      continue;
    // A linear search of the voices kept so far; among names equal ignoring case, the first one
    // listed wins.
    const bool taken = std::any_of(voices.begin(), voices.end(), [&](const VoiceEntry& other) {
      return equals_ignoring_ascii_case(other.name, entry.name);
    });
    if (!taken) voices.push_back(std::move(entry));
  }
  return voices;
}

std::string voice_listing(const std::vector<VoiceEntry>& voices) {
  std::size_t name_width = 0, language_width = 0;
  for (const VoiceEntry& voice : voices) {
    name_width = std::max(name_width, characters(voice.name));
    language_width = std::max(language_width, characters(voice.language));
  }
  std::string listing;
  for (const VoiceEntry& voice : voices) {
    listing += voice.name;
    // Each column is padded to its widest entry plus two blanks: with a widest name of 5
    // characters, "Anna" gets 3 blanks.
    listing.append(name_width - characters(voice.name) + 2, ' ');
    listing += voice.language;
    listing.append(language_width - characters(voice.language) + 2, ' ');
    listing += "# " + sample_sentence(voice) + "\n";
  }
  return listing;
}

// Returns a copy of the first entry whose name matches ignoring ASCII case, or nothing.
std::optional<VoiceEntry> find_voice(const std::vector<VoiceEntry>& voices, std::string_view name) {
  for (const VoiceEntry& voice : voices)
    if (equals_ignoring_ascii_case(voice.name, name)) return voice;
  return std::nullopt;
}

}  // namespace morfanto::say
