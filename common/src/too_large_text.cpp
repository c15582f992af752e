/*
 * Builds the error text for a file over the limit, naming the limit in whole GiB, whole MiB, or
 * bytes.
 */
#include "common/whole_file.hpp"

namespace morfanto {

std::string too_large_text(std::uint64_t limit) {
  constexpr std::uint64_t mib = std::uint64_t{1} << 20;
  constexpr std::uint64_t gib = std::uint64_t{1} << 30;
  std::string size;
  // 1.5 GiB (1610612736) is no whole number of GiB, so it reads "1536 MiB".
  if (limit >= gib && limit % gib == 0)
    size = std::to_string(limit / gib) + " GiB";
  else if (limit >= mib && limit % mib == 0)
    size = std::to_string(limit / mib) + " MiB";
  else
    size = std::to_string(limit) + " byte";
  return "file troppo grande (più di " + size + ")";
}

}  // namespace morfanto
