// The application's own folder under the user's data folder.
#pragma once

#include "dispatch/command.hpp"

namespace morfanto::commands::files {

// Makes the folder if it is missing and gives its path (JSON text), or the failure.
CommandResult data_dir();

}  // namespace morfanto::commands::files
