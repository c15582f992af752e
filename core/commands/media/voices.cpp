// voices: the speech tool's voices, read from its listing ("-v ?").
#include "common/text.hpp"
#include "media_commands.hpp"
#include "procs/procs.hpp"
#include "tool_output.hpp"
#include "voice_list.hpp"

namespace morfanto::media {

Command voices_command() {
  return {"voices", RunsOn::BlockingPool, [](const Args&) -> CommandResult {
            auto listing = tool_output(procs::sidecar("morfanto-say"), {"-v", "?"});
            if (auto* failure = std::get_if<Failure>(&listing)) return *failure;
            Json voices = Json::array();
            for (const Voice& voice : parse_voice_list(utf8_lossy(std::get<std::string>(listing))))
              voices.push_back(to_json(voice));
            return voices;
          }};
}

}  // namespace morfanto::media
