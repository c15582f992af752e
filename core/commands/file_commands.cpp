// Placeholder until the file commands land.
#include "lib/command.hpp"

namespace morfanto {
void add_file_commands(CommandTable&) {}
}  // namespace morfanto
