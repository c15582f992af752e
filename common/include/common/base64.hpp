// Base64 with the standard alphabet of RFC 4648, padded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morfanto {

std::string base64_encode(std::span<const std::uint8_t> bytes);
// Null when the text is not padded standard Base64.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace morfanto
