// Errors of the operating system as Error values.
#pragma once

#include "common/result.hpp"
#include "common/text.hpp"

namespace morfanto {

// An error whose message is the system's description of the error number, then " (os error N)".
inline Error os_error(int error_number) { return Error(system_error_text(error_number)); }

}  // namespace morfanto
