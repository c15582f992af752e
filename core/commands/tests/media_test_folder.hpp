// A fresh folder for one media test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "temporary_folder.hpp"

namespace morfanto::test {

class TestFolder : public test::TemporaryFolder {
 public:
  TestFolder() : TemporaryFolder("media-test-") {}

  std::string operator/(const std::string& name) const { return file(name); }

  // Names of the entries that start with `prefix`.
  std::vector<std::string> entries_starting_with(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(prefix)) names.push_back(name);
    }
    return names;
  }
};

// The start of every ffmpeg run whose progress the interface follows.
inline std::vector<std::string> ffmpeg_prefix() {
  return {"-hide_banner", "-y", "-nostdin", "-progress", "pipe:1", "-nostats"};
}

inline std::vector<std::string> concat(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace morfanto::test
