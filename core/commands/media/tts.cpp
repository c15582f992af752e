// tts: speaks a text into a sound file with the speech tool, through a text file in a temporary
// folder of its own.
#include <filesystem>
#include <optional>

#include "commands/files/temp_dir.hpp"
#include "common/whole_file.hpp"
#include "media_commands.hpp"
#include "run_tool.hpp"
#include "speech_arguments.hpp"

namespace morfanto::commands::media {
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

}  // namespace

Command tts_command() {
  return {"tts", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            const std::string id = args.text("id");
            const std::string text = args.text("text");
            const std::optional<std::string> voice = args.optional_text("voice");
            const double rate = args.number("rate");
            const std::string output = args.text("output");

            auto folder = files::fs_temp_dir("morfanto-say-");
            if (!folder) return std::move(folder).error();
            const std::string& folder_path = folder.value();
            const FolderRemoval removal(folder_path);

            const std::string text_file = folder_path + "/testo.txt";
            if (Status written = write_whole_file(text_file, text); !written)
              return Error(written.error().message());
            procs::RunRequest request;
            request.id = id;
            request.program = procs::sidecar("morfanto-say");
            request.args = speech_arguments(voice, rate, output, text_file);
            const procs::RunOutcome outcome = run_then_forget(request);
            if (!outcome) return outcome.error();
            return Json(nullptr);
          }};
}

}  // namespace morfanto::commands::media
