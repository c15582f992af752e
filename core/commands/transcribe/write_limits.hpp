// Why a file that a tool wrote may have been cut short, when the tool does not say so itself.
#pragma once

#include <optional>
#include <string>

namespace morfanto::commands::transcribe {

// The system's text for what stopped writes to `path`, if something visibly did: the file has
// reached the process's file size limit ("File too large"), or its file system has no block or
// no inode left ("No space left on device"). Nothing when neither holds.
std::optional<std::string> write_stopped_by(const std::string& path);

}  // namespace morfanto::commands::transcribe
