// Texts for errors of the operating system and for paths shown in messages.
#pragma once

#include <string>
#include <string_view>

#include "error.hpp"

namespace morfanto::native::imaging::encoding {

// The system's description of an error number, then " (os error N)".
std::string os_error_text(int error_number);

// An error whose message is the system's text for the error number.
Error os_error(int error_number);

// The bytes as UTF-8, every invalid sequence replaced by U+FFFD.
std::string lossy_text(std::string_view bytes);

}  // namespace morfanto::native::imaging::encoding
