// lut_preview: the image at `image` fitted to `width`, before and after the ".cube" table at
// `cube`, as {"before", "after"} JPEGs in Base64.
#include "common/base64.hpp"
#include "imaging/preview.hpp"
#include "library_commands.hpp"
#include "library_reply.hpp"

namespace morfanto::commands::library {

Command lut_preview_command() {
  return {"lut_preview", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            const std::string image = args.text("image");
            const std::string cube = args.text("cube");
            const std::uint32_t width = args.u32("width");
            return reply(native::imaging::lut_preview(image, cube, width),
                         [](const native::imaging::LutPreview& preview) {
                           Json object = Json::object();
                           object["before"] = base64_encode(preview.before);
                           object["after"] = base64_encode(preview.after);
                           return object;
                         });
          }};
}

}  // namespace morfanto::commands::library
