// The window's default icon, decoded from icons/32x32.png at build time.
#pragma once

#include <cstdint>
#include <span>

namespace morfanto::config {

inline constexpr int window_icon_size = 32;

// window_icon_size x window_icon_size RGBA pixels, rows from the top.
std::span<const std::uint8_t> window_icon_rgba();

}  // namespace morfanto::config
