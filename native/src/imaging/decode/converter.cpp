#include "imaging/decode/converter.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <string_view>

extern char** environ;

namespace morfanto::native::imaging::decode {

namespace {

class SpawnSetup {
 public:
  explicit SpawnSetup(const std::string& folder) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions_, 1, 2);

    // The child starts with no blocked signals and SIGPIPE at its default.
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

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

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  list.reserve(texts.size() + 1);
  for (auto& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

}  // namespace

bool run_converter(const std::vector<std::string>& arguments, const std::string& folder) {
  if (arguments.empty()) return false;
  std::vector<std::string> argument_texts = arguments;
  const auto argv = pointers(argument_texts);
  std::vector<std::string> environment = environment_for(folder);
  const auto envp = pointers(environment);

  const SpawnSetup setup(folder);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], setup.actions(), setup.attributes(), argv.data(),
                   envp.data()) != 0) {
    return false;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace morfanto::native::imaging::decode
