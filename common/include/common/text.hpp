// Small text helpers shared by the core and the native library: lossy UTF-8 decoding, trimming and
// splitting at white space, system error texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace morfanto {

// Decodes bytes as UTF-8, replacing every invalid sequence by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
std::string utf8_lossy(std::span<const std::uint8_t> bytes);

bool is_valid_utf8(std::string_view bytes);

// Removes the characters with the Unicode White_Space property from both ends.
std::string_view trim_white_space(std::string_view text);

// The first non-empty piece of valid UTF-8 text between runs of Unicode white space, removed from
// `text` with the white space before it; empty when no piece is left. A long text is read piece by
// piece without holding them all.
std::string_view take_white_space_piece(std::string_view& text);

// The next line of the text, removed from it with its end: up to a LF, a CR before the LF
// dropped. The last line needs no LF.
std::string_view take_line(std::string_view& text);

// The operating system's description of an error number, then " (os error N)".
std::string system_error_text(int error_number);

// A signal by its name and its description in English, whatever the locale: "SIGKILL (Killed)";
// the number alone for a signal without a name.
std::string signal_description(int signal);

}  // namespace morfanto
