// Reading a whole text as a decimal floating-point number.
#pragma once

#include <optional>
#include <string_view>

namespace morfanto::commands::media {

// The number the whole text spells: an optional sign, digits with an optional fraction and
// exponent, or "inf", "infinity", "nan" in any letter case. No blanks. A value too large for a
// double is infinite and one too small is zero, as in the usual float parsers. Nothing for any
// other text.
std::optional<double> parse_decimal(std::string_view text);

}  // namespace morfanto::commands::media
