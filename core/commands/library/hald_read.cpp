// hald_read: the look-up table that a graded HALD image at `path` holds.
#include "library_commands.hpp"
#include "library_reply.hpp"
#include "lut/lut.hpp"

namespace morfanto::commands::library {

Command hald_read_command() {
  return {"hald_read", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            return reply(native::lut::hald_read(args.text("path")), lut_json);
          }};
}

}  // namespace morfanto::commands::library
