// image_thumb: the JPEG thumbnail of the image at `path`, at most `width` pixels wide, as raw
// bytes.
#include "imaging/preview.hpp"
#include "library_commands.hpp"
#include "library_reply.hpp"

namespace morfanto::commands::library {

Command image_thumb_command() {
  return {"image_thumb", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            const std::string path = args.text("path");
            const std::uint32_t width = args.u32("width");
            return reply(native::imaging::thumbnail(path, width),
                         [](std::vector<std::uint8_t> jpeg) { return Bytes(std::move(jpeg)); });
          }};
}

}  // namespace morfanto::commands::library
