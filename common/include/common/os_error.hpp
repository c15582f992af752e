// Errors of the operating system as Error values.
#pragma once

#include <string_view>
#include <utility>

#include "common/result.hpp"
#include "common/text.hpp"

namespace morfanto {

// An error whose message is the system's description of the error number, then " (os error N)".
inline Error os_error(int error_number) { return Error(system_error_text(error_number)); }

// An error of the file at `path`, named as the file commands name theirs: the path, ": " and the
// error.
inline Error path_error(std::string_view path, Error error) {
  return std::move(error).context(utf8_lossy(path));
}

}  // namespace morfanto
