// What whisper-cli says on its error stream about a failure, gathered line by line while it runs:
// among its many lines of information, the reason a model file could not be loaded and its own
// error lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morfanto::commands::transcribe {

class WhisperMessages {
 public:
  // Takes one trimmed line of the error stream.
  void observe(std::string_view line);

  // The model loader's reason for refusing the model file's content ("invalid model data (bad
  // magic)", "not all tensors loaded from model file - expected 50, got 24"), if it gave one.
  const std::optional<std::string>& model_damage() const { return model_damage_; }
  // Whether the loader could not open the model file at all.
  bool model_not_opened() const { return model_not_opened_; }
  // The last few lines in which whisper-cli reports an error ("error: unknown language 'xx'",
  // "open: failed to open '…' for writing"); it prints them and still ends with status 0.
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::optional<std::string> model_damage_;
  bool model_not_opened_ = false;
  std::vector<std::string> errors_;
};

// The error text of a whisper-cli run that failed: when the model file was the cause, one line
// that names the file and the loader's reason and says how to get a whole one; else the run's own
// error text.
std::string whisper_failure_text(const WhisperMessages& messages, const std::string& model_path,
                                 std::string run_error);

// The error text for a result file that is missing or cannot be read (`problem`): the problem,
// then whisper-cli's own error lines, then what stopped its writes if known (`stopped`), the last
// line being the one a job shows.
std::string missing_result_text(const WhisperMessages& messages, const std::string& problem,
                                const std::optional<std::string>& stopped);

}  // namespace morfanto::commands::transcribe
