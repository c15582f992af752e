// Placeholder until the media-tool commands land.
#include "lib/command.hpp"

namespace morfanto {
void add_media_commands(CommandTable&) {}
}  // namespace morfanto
