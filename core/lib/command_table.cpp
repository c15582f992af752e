/*
 * Builds the command table once, on first use, each group appending its commands in a fixed order.
 */
#include "command.hpp"

namespace morfanto {

const CommandTable& command_table() {
  static const CommandTable table = [] {
    CommandTable t;
    add_process_commands(t);
    add_file_commands(t);
    add_media_commands(t);
    add_library_commands(t);
    add_transcribe_commands(t);
    return t;
  }();
  return table;
}

}  // namespace morfanto
