/*
 * Finds a bundled tool in the executable's folder. It tries the plain name, then the name with the
 * build's suffix, and otherwise returns the bare name for a search-path lookup.
 */
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "procs.hpp"

namespace morfanto::procs {

std::string_view sidecar_suffix() { return MORFANTO_SIDECAR_SUFFIX; }

std::string sidecar_in(const std::string& folder, std::string_view name) {
  const std::filesystem::path base(folder);
  for (const std::filesystem::path& candidate :
       {base / name, base / (std::string(name) + std::string(sidecar_suffix()))}) {
    struct stat metadata;
    // Any existing entry counts, and the first hit wins. With folder "/opt/app" and name "ffmpeg",
    // "/opt/app/ffmpeg" is tried before the suffixed name.
    if (::stat(candidate.c_str(), &metadata) == 0) return candidate.string();
  }
  return std::string(name);
}

std::string sidecar(std::string_view name) {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the executable's folder the candidates are taken from the working folder.
  const std::string folder = error ? std::string() : executable.parent_path().string();
  return sidecar_in(folder, name);
}

}  // namespace morfanto::procs
