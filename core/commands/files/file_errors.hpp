// Error texts of the file commands, beside those of the whole-file helper (common/whole_file.hpp).
#pragma once

#include <string>
#include <string_view>

#include "common/whole_file.hpp"
#include "dispatch/command.hpp"

namespace morfanto::commands::files {

inline constexpr std::string_view invalid_utf8_stream = "stream did not contain valid UTF-8";

// Reads and writes of a file's contents name the path in front of the error.
inline Error path_failure(std::string_view path, std::string_view text) {
  std::string message(path);
  message += ": ";
  message += text;
  return Error(std::move(message));
}

}  // namespace morfanto::commands::files
