/*
 * Builds the one command table on first use, each command group appending its commands in a fixed
 * order, and returns that same table on every later call.
 */
#include "commands/files/file_commands.hpp"
#include "commands/library/library_commands.hpp"
#include "commands/media/media_commands.hpp"
#include "commands/process/process_commands.hpp"
#include "commands/transcribe/transcribe_commands.hpp"
#include "dispatch/command.hpp"

namespace morfanto {

const CommandTable& command_table() {
  // A function-local static is initialised once, even with concurrent first callers; find_command
  // scans in this order, so on a duplicate name the earlier group's command wins.
  static const CommandTable table = [] {
    CommandTable t;
    commands::process::add_commands(t);
    commands::files::add_commands(t);
    commands::media::add_commands(t);
    commands::library::add_commands(t);
    commands::transcribe::add_commands(t);
    return t;
  }();
  return table;
}

}  // namespace morfanto
