// spectrum: the averaged power spectrum of the file at `path` (its stream `streamIndex` when
// given), decoded by the ffmpeg beside the executable.
#include "spectrum/spectrum.hpp"

#include "library_commands.hpp"
#include "library_reply.hpp"
#include "procs/procs.hpp"

namespace morfanto::commands::library {

Command spectrum_command() {
  return {"spectrum", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            const std::string path = args.text("path");
            const std::optional<std::uint32_t> stream = args.optional_u32("streamIndex");
            return reply(native::spectrum::average_spectrum(procs::sidecar("ffmpeg"), path, stream),
                         [](const std::vector<double>& values) { return numbers_json(values); });
          }};
}

}  // namespace morfanto::commands::library
