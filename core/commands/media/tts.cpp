// tts: speaks a text into a sound file with the speech tool, through a text file in a temporary
// folder of its own.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "commands/temp_dir.hpp"
#include "common/text.hpp"
#include "media_commands.hpp"
#include "run_tool.hpp"
#include "speech_arguments.hpp"

namespace morfanto::media {
namespace {

// Removes the folder and everything in it on every way out; a failed removal is ignored.
class FolderRemoval {
 public:
  explicit FolderRemoval(std::string path) : path_(std::move(path)) {}
  ~FolderRemoval() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FolderRemoval(const FolderRemoval&) = delete;
  FolderRemoval& operator=(const FolderRemoval&) = delete;

 private:
  std::string path_;
};

// Writes the text's bytes, nothing added, creating or truncating the file. The system error text
// on failure.
std::optional<std::string> write_text_file(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return system_error_text(errno);
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      return system_error_text(error);
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) return system_error_text(errno);
  return std::nullopt;
}

}  // namespace

Command tts_command() {
  return {"tts", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            const std::string id = args.text("id");
            const std::string text = args.text("text");
            const std::optional<std::string> voice = args.optional_text("voice");
            const double rate = args.number("rate");
            const std::string output = args.text("output");

            auto folder = commands::fs_temp_dir("morfanto-say-");
            if (auto* failure = std::get_if<Failure>(&folder)) return *failure;
            const std::string& folder_path = std::get<std::string>(folder);
            const FolderRemoval removal(folder_path);

            const std::string text_file = folder_path + "/testo.txt";
            if (auto error = write_text_file(text_file, text)) return Failure{*error};
            procs::RunRequest request;
            request.id = id;
            request.program = procs::sidecar("morfanto-say");
            request.args = speech_arguments(voice, rate, output, text_file);
            const procs::RunOutcome outcome = run_then_forget(request);
            if (const auto* failure = std::get_if<procs::RunFailure>(&outcome))
              return failure_of(*failure);
            return Json(nullptr);
          }};
}

}  // namespace morfanto::media
