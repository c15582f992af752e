#include "whisper_messages.hpp"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "common/text.hpp"
#include "common/unique_fd.hpp"

namespace morfanto::commands::transcribe {
namespace {

// How whisper.cpp 1.9.1's model loader words a file it cannot use.
constexpr std::array<std::string_view, 5> kDamage = {
    "bad magic",               // not a model at all, or empty
    "not all tensors loaded",  // cut within the weights
    "no tensors loaded",       // cut before the weights: the loader then goes on without them
    "has wrong size",
    "unknown tensor",
};
constexpr std::string_view kNotOpened = "failed to open '";
constexpr std::size_t kKeptErrors = 3;
constexpr std::size_t kLongestKept = 4096;

// The loader's text without the function that logged it nor its level word.
std::string reason_of(std::string_view line) {
  if (const std::size_t colon = line.find(": "); colon != std::string_view::npos)
    line.remove_prefix(colon + 2);
  for (const std::string_view level : {"ERROR ", "WARN "})
    if (line.starts_with(level)) line.remove_prefix(level.size());
  return std::string(line);
}

// At most kLongestKept bytes, cut before a whole character.
std::string bounded(std::string_view line) {
  if (line.size() <= kLongestKept) return std::string(line);
  std::size_t end = kLongestKept;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  return std::string(line.substr(0, end)) + "…";
}

bool is_error_line(std::string_view line) {
  return line.starts_with("error: ") || line.find(": failed to ") != std::string_view::npos;
}

// 0 when the file opens for reading, else the error number.
int open_error(const std::string& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return file.is_open() ? 0 : errno;
}

}  // namespace

void WhisperMessages::observe(std::string_view line) {
  if (line.starts_with("whisper_")) {
    const bool damage = std::any_of(kDamage.begin(), kDamage.end(), [line](std::string_view text) {
      return line.find(text) != std::string_view::npos;
    });
    if (damage && !model_damage_) model_damage_ = reason_of(bounded(line));
    if (line.starts_with("whisper_init_from_file") &&
        line.find(kNotOpened) != std::string_view::npos)
      model_not_opened_ = true;
  }
  if (is_error_line(line)) {
    if (errors_.size() == kKeptErrors) errors_.erase(errors_.begin());
    errors_.push_back(bounded(line));
  }
}

std::string whisper_failure_text(const WhisperMessages& messages, const std::string& model_path,
                                 std::string run_error) {
  const std::string model = utf8_lossy(model_path);
  if (messages.model_not_opened())
    if (const int error = open_error(model_path); error != 0)
      return "Impossibile leggere il modello " + model + ": " + system_error_text(error);
  if (messages.model_damage())
    return "Il file del modello " + model + " è danneggiato o incompleto (" +
           *messages.model_damage() +
           "): eliminalo, e alla prossima trascrizione il modello sarà scaricato di nuovo";
  return run_error;
}

std::string missing_result_text(const WhisperMessages& messages, const std::string& problem,
                                const std::optional<std::string>& stopped) {
  std::string text = problem;
  for (const std::string& line : messages.errors()) text += "\n" + line;
  if (stopped) text += "\n" + *stopped;
  return text;
}

}  // namespace morfanto::commands::transcribe
