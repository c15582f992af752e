// voices: the speech tool's voices, read from its listing ("-v ?").
#include "common/text.hpp"
#include "media_commands.hpp"
#include "procs/output_of.hpp"
#include "procs/procs.hpp"
#include "voice_list.hpp"

namespace morfanto::commands::media {

Command voices_command() {
  return {"voices", RunsOn::BlockingPool, [](const Args&) -> CommandResult {
            auto listing = procs::output_of(procs::sidecar("morfanto-say"), {"-v", "?"});
            // When the listing cannot be taken, the answer is the error's full text and there are
            // no voices.
            if (!listing) return Error(listing.error().full_text());
            Json voices = Json::array();
            // Voices keep the listing's order; lines that parse_voice_list cannot read are left
            // out, so an empty listing answers an empty array.
            for (const Voice& voice : parse_voice_list(utf8_lossy(listing.value())))
              voices.push_back(to_json(voice));
            return voices;
          }};
}

}  // namespace morfanto::commands::media
