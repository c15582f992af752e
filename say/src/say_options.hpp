// The command line of morfanto-say: `-v ?` lists the voices; `-v NAME -r WPM -o OUTPUT -f FILE`
// speaks the file's text into OUTPUT.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morfanto::say {

struct SayOptions {
  bool list_voices = false;
  std::optional<std::string> voice;
  std::optional<int> words_per_minute;  // already held to the synthesiser's range
  std::string output;
  std::string text_file;
};

// Throws SayError with an Italian message for anything it cannot take.
SayOptions parse_options(const std::vector<std::string>& arguments);

// A rate in words per minute as the synthesiser takes it: the number rounded and held to its range.
int held_words_per_minute(double words_per_minute);

}  // namespace morfanto::say
