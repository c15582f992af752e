// ffprobe: the prober's JSON description of one media file, as text.
#include "media_commands.hpp"
#include "media_description.hpp"

namespace morfanto::commands::media {

Command ffprobe_command() {
  return {"ffprobe", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            auto description = media_description(args.text("path"));
            if (!description) return std::move(description).error();
            return Json(std::move(description).value());
          }};
}

}  // namespace morfanto::commands::media
