// The voice listing of the speech tool ("-v ?") read into voices.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dispatch/call.hpp"

namespace morfanto::commands::media {

struct Voice {
  std::string id;     // the name, as the speech tool's "-v" takes it
  std::string label;  // "name (language)"
};

Json to_json(const Voice& voice);

// One voice per line that holds a "#": the words before it are the name followed by the language.
// Lines that do not fit are skipped; the order of the lines is kept.
std::vector<Voice> parse_voice_list(std::string_view listing);

}  // namespace morfanto::commands::media
