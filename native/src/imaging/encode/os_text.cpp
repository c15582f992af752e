/*
 * Thin wrappers that forward to the shared text helpers, so encoder code can build system-error
 * and lossy path texts inside its own namespace.
 */
#include "imaging/encode/os_text.hpp"

#include "text.hpp"

namespace morfanto::native::imaging::encoding {

std::string os_error_text(int error_number) { return morfanto::system_error_text(error_number); }

Error os_error(int error_number) { return Error(os_error_text(error_number)); }

std::string lossy_text(std::string_view bytes) { return morfanto::utf8_lossy(bytes); }

}  // namespace morfanto::native::imaging::encoding
