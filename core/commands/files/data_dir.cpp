// data_dir: the application's own folder under the user's data folder.
#include "data_dir.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "common/path.hpp"
#include "common/text.hpp"
#include "config/identity.hpp"
#include "file_commands.hpp"
#include "make_folders.hpp"

namespace morfanto::commands::files {
namespace {

// Prefers a non-empty $HOME; otherwise reads the password database entry for the real user id, and
// gives nullopt when that lookup fails or has no home folder.
std::optional<std::string> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  // A fixed 16384-byte buffer holds getpwuid_r's strings: if the entry needs more, the call fails
  // and the function gives nullopt.
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0')
    return std::string(found->pw_dir);
  return std::nullopt;
}

// The XDG data folder: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::optional<std::string> user_data_folder() {
  // An empty or relative XDG_DATA_HOME is ignored and the home-based folder is used instead.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
  const std::optional<std::string> home = home_folder();
  if (!home) return std::nullopt;
  return join_path(*home, ".local/share");
}

}  // namespace

CommandResult data_dir() {
  const std::optional<std::string> base = user_data_folder();
  if (!base) return Error("Impossibile trovare la cartella dei dati dell'utente");
  const std::string path = join_path(*base, config::identifier);
  // Missing parents are made too; a folder that already exists counts as success, so repeated
  // calls answer the same path.
  if (Status made = make_folders(path); !made) return std::move(made).error();
  return Json(utf8_lossy(path));
}

Command data_dir_command() {
  return {"data_dir", RunsOn::Dispatcher, [](const Args&) { return data_dir(); }};
}

}  // namespace morfanto::commands::files
