#include "imaging/decode/converter.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "common/launch.hpp"

extern char** environ;

namespace morfanto::native::imaging::decode {

namespace {

constexpr std::string_view kTemporaryPath = "MAGICK_TEMPORARY_PATH=";

// This process's environment, with ImageMagick's scratch files sent to `folder`.
std::vector<std::string> environment_for(const std::string& folder) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with(kTemporaryPath)) entries.emplace_back(*entry);
  }
  entries.push_back(std::string(kTemporaryPath) + folder);
  return entries;
}

}  // namespace

bool run_converter(const std::vector<std::string>& arguments, const std::string& folder) {
  if (arguments.empty()) return false;
  // Standard output and error go to the null device; the child ends with this process.
  const auto started =
      launch(ChildSpec{.program = arguments.front(),
                       .args = std::vector<std::string>(arguments.begin() + 1, arguments.end()),
                       .environment = environment_for(folder),
                       .folder = folder,
                       .output = -1,
                       .error = -1});
  if (started.error != 0) return false;
  int status = 0;
  while (waitpid(started.pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace morfanto::native::imaging::decode
