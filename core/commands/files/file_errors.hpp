// Error texts shared by the file commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/command.hpp"

namespace morfanto::commands {

inline constexpr std::string_view nul_in_file_name = "file name contained an unexpected NUL byte";
inline constexpr std::string_view invalid_utf8_stream = "stream did not contain valid UTF-8";
// Whole-file reads and writes take regular files only: a folder, a device, a FIFO or a socket
// has no content that fits in memory, or would block the thread that reads it.
inline constexpr std::string_view is_a_folder_not_a_file = "è una cartella, non un file";
inline constexpr std::string_view not_a_regular_file = "non è un file regolare";

// "file troppo grande (più di 1 GiB)": the limit in the largest whole unit.
std::string too_large_text(std::uint64_t limit);

// A path with a NUL byte would be cut short at the system call, so it is refused before.
inline bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// Reads and writes of a file's contents name the path in front of the error.
inline Failure path_failure(std::string_view path, std::string_view text) {
  std::string message(path);
  message += ": ";
  message += text;
  return Failure{std::move(message)};
}

}  // namespace morfanto::commands
