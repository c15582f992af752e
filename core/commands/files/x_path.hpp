// The destination path of fs_write_bytes, carried percent-encoded in the `x-path` header.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morfanto::commands::files {

// True when the header value holds only visible ASCII characters and tabs.
bool is_plain_header_value(std::string_view value);

// Percent-decodes the value: "%" and two characters that read as an unsigned hex byte ("4f", "4F"
// or "+f") become that byte; any other "%" is kept, and "+" stays "+". The bytes are then read as
// UTF-8, invalid sequences replaced by U+FFFD.
std::string decode_x_path(std::string_view value);

}  // namespace morfanto::commands::files
