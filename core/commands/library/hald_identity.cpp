// hald_identity: writes the identity HALD image of level 8 (512 × 512, 16-bit RGB) to `path`.
#include "library_commands.hpp"
#include "library_reply.hpp"
#include "lut/lut.hpp"

namespace morfanto::commands::library {

Command hald_identity_command() {
  return {"hald_identity", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            const std::string path = args.text("path");
            if (auto written = native::lut::hald_identity(path, 8); !written)
              return failure_of(written.error());
            return Json(nullptr);
          }};
}

}  // namespace morfanto::commands::library
