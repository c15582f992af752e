// transcribe: the speech of one audio or video file as timed text segments. Gets the model
// (downloading it on first use), converts the audio to 16 kHz mono WAV with ffmpeg in a temporary
// folder, runs whisper-cli on it with JSON output and progress lines, and reads the result. Every
// run is under the caller's job id, so kill_process stops whichever step is running.
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "commands/files/temp_dir.hpp"
#include "common/whole_file.hpp"
#include "converted_audio.hpp"
#include "model_download.hpp"
#include "procs/error_tail.hpp"
#include "procs/unfinished_output.hpp"
#include "progress.hpp"
#include "read_transcript.hpp"
#include "transcribe_commands.hpp"
#include "whisper_messages.hpp"
#include "whisper_progress.hpp"
#include "write_limits.hpp"

namespace morfanto::commands::transcribe {
namespace {

// Removes the folder with everything in it, at the latest on the way out; failures are ignored.
class FolderRemoval {
 public:
  explicit FolderRemoval(std::string path) : path_(std::move(path)) {}
  ~FolderRemoval() { remove_now(); }
  FolderRemoval(const FolderRemoval&) = delete;
  FolderRemoval& operator=(const FolderRemoval&) = delete;

  void remove_now() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
  }

 private:
  std::string path_;
};

// Clears the job's cancellation mark when the command ends, however it ends.
class ForgetOnExit {
 public:
  explicit ForgetOnExit(const procs::JobId& id) : id_(id) {}
  ~ForgetOnExit() { procs::forget(id_); }
  ForgetOnExit(const ForgetOnExit&) = delete;
  ForgetOnExit& operator=(const ForgetOnExit&) = delete;

 private:
  const procs::JobId& id_;
};

// Processors online, at most 8; 4 when the system cannot tell.
std::string thread_count() {
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (online <= 0) return "4";
  return std::to_string(online > 8 ? 8 : online);
}

CommandResult transcribe(const procs::JobId& id, const std::string& path, const std::string& model,
                         const std::string& language, Channel& progress) {
  auto model_path = download_model(model, id, progress);
  if (!model_path) return std::move(model_path).error();

  send_progress(progress, {0.01, "Preparo l'audio\u2026"});

  auto folder = files::fs_temp_dir("morfanto-whisper-");
  if (!folder) return std::move(folder).error();
  const std::string& folder_path = folder.value();
  FolderRemoval removal(folder_path);
  const std::string wav = folder_path + "/audio.wav";
  const std::string output_base = folder_path + "/risultato";

  procs::RunRequest convert;
  convert.id = id;
  convert.program = procs::sidecar("ffmpeg");
  convert.args = {"-hide_banner", "-loglevel", "level+warning", "-y",        "-nostdin",
                  "-i",           path,        "-vn",           "-ac",       "1",
                  "-ar",          "16000",     "-c:a",          "pcm_s16le", wav};
  procs::RunOutcome converted = procs::run(convert);
  if (!converted) return std::move(converted).error();
  // A WAV cut short must fail here, with ffmpeg's cause: whisper would transcribe what there is.
  if (const std::string& tail = converted.value().error_tail; procs::output_left_unfinished(tail))
    return Error(procs::failure_text(tail, convert.program));
  if (Status whole = check_converted_wav(wav); !whole) return Error(whole.error().full_text());

  procs::RunRequest recognise;
  recognise.id = id;
  recognise.program = procs::sidecar("whisper-cli");
  recognise.args = {"-m", model_path.value(), "-f",  wav,   "-l",        language,
                    "-t", thread_count(),     "-oj", "-of", output_base, "-pp"};
  WhisperMessages messages;
  recognise.on_error_segment = [&progress, &messages](const std::string& line) {
    whisper_progress(progress, line);
    messages.observe(line);
  };
  if (procs::RunOutcome recognised = procs::run(recognise); !recognised) {
    if (procs::is_cancelled(id)) return std::move(recognised).error();
    return Error(whisper_failure_text(messages, model_path.value(), recognised.error().message()));
  }

  const std::string result_path = output_base + ".json";
  std::string result;
  const Status read = read_whole_file(result_path, result);
  std::optional<Result<std::vector<TranscriptSegment>>> segments;
  if (read) segments = read_result(result);
  // whisper-cli does not check its writes: what stopped them is looked for before the folder goes.
  const std::optional<std::string> stopped =
      read && segments->ok() ? std::nullopt : write_stopped_by(result_path);
  removal.remove_now();
  if (!read)
    return Error(missing_result_text(
        messages, "Risultato di whisper non trovato: " + read.error().message(), stopped));
  if (!segments->ok())
    return Error(missing_result_text(
        messages, "Risultato di whisper non valido: " + segments->error().message(), stopped));
  return segments_json(segments->value());
}

}  // namespace

Command transcribe_command() {
  return {"transcribe", RunsOn::BlockingPool, [](const Args& args) -> CommandResult {
            const std::string id = args.text("id");
            const std::string path = args.text("path");
            const std::string model = args.text("model");
            const std::string language = args.text("language");
            const std::shared_ptr<Channel> progress = args.channel("onProgress");
            const ForgetOnExit forget(id);
            return transcribe(id, path, model, language, *progress);
          }};
}

}  // namespace morfanto::commands::transcribe
