/*
 * Lists the paths execve should try for a program, in search-path order.
 */
#include "common/search_path.hpp"

#include <string_view>

namespace morfanto {

namespace {

// glibc's confstr(_CS_PATH), used by its exec functions when PATH is unset.
constexpr std::string_view kDefaultSearchPath = "/bin:/usr/bin";

}  // namespace

std::vector<std::string> exec_candidates(const std::string& program, const char* search_path) {
  if (program.empty()) return {};
  // A name holding a slash is used as it stands, with no search.
  if (program.find('/') != std::string::npos) return {program};
  std::string_view folders = search_path != nullptr ? search_path : kDefaultSearchPath;
  std::vector<std::string> candidates;
  for (;;) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    // An empty entry means the current folder: "/usr/bin::/bin" with "ls" gives "/usr/bin/ls",
    // "ls", "/bin/ls".
    candidates.push_back(folder.empty() ? program : std::string(folder) + "/" + program);
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return candidates;
}

}  // namespace morfanto
