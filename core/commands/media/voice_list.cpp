/*
 * Reads the speech tool's voice listing. parse_voice_list cuts each line at its first "#" and
 * splits the part before it into words with words_of. The last word is taken as the language, and
 * the rest, joined by single spaces, as the name. to_json turns each Voice into an object with its
 * id and label.
 */
#include "voice_list.hpp"

#include "common/text.hpp"

namespace morfanto::commands::media {
namespace {

// Words of a text split at runs of Unicode white space. A code point is white space when trimming
// leaves nothing of it.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    // A character is its lead byte plus the continuation bytes (10xxxxxx) after it, so each
    // multi-byte code point is tested whole.
    std::size_t length = 1;
    while (i + length < text.size() &&
           (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
      ++length;
    const std::string_view character = text.substr(i, length);
    if (trim_white_space(character).empty()) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.append(character);
    }
    i += length;
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

Json to_json(const Voice& voice) { return Json{{"id", voice.id}, {"label", voice.label}}; }

std::vector<Voice> parse_voice_list(std::string_view listing) {
  std::vector<Voice> voices;
  while (!listing.empty()) {
    const std::size_t end = listing.find('\n');
    std::string_view line = listing.substr(0, end);
    listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::size_t hash = line.find('#');
    if (hash == std::string_view::npos) continue;
    std::vector<std::string> words = words_of(line.substr(0, hash));
    // For "Good News en_US # hi" the name is "Good News" and the label "Good News (en_US)"; a line
    // with fewer than two words before "#" is skipped.
    if (words.size() < 2) continue;
    const std::string language = std::move(words.back());
    words.pop_back();
    std::string name;
    for (const std::string& word : words) name += (name.empty() ? "" : " ") + word;
    voices.push_back({name, name + " (" + language + ")"});
  }
  return voices;
}

}  // namespace morfanto::commands::media
