// Who the application is: compiled in, never read at run time.
#pragma once

#include <string_view>

namespace morfanto::config {

inline constexpr std::string_view product_name = "Morfanto";
inline constexpr std::string_view lower_name = "morfanto";
inline constexpr std::string_view version_text = "0.2.0";
struct SemanticVersion {
  int major, minor, patch;
};
inline constexpr SemanticVersion version{0, 2, 0};
// Reverse domain of the maker (morfanto.app) followed by the product word; also the name of the
// application's data folder.
inline constexpr std::string_view identifier = "app.morfanto.morfanto";

}  // namespace morfanto::config
