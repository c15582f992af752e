// The checks around whisper-cli: the converted WAV must be whole, and whisper-cli's error stream
// is read for the model loader's reason and its own error lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "commands/transcribe/converted_audio.hpp"
#include "commands/transcribe/whisper_messages.hpp"
#include "scratch_folder.hpp"

namespace morfanto::test {
namespace {

using namespace commands::transcribe;

// Converts `source` to 16 kHz mono WAV as the transcription does, with writes past `limit`
// bytes failing as on a full disk (0: no limit). Returns ffmpeg's exit status.
int convert(const std::string& source, const std::string& wav, rlim_t limit = 0) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    if (limit > 0) {
      const rlimit small{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ::execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "quiet", "-y", "-nostdin", "-i",
             source.c_str(), "-vn", "-ac", "1", "-ar", "16000", "-c:a", "pcm_s16le", wav.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string error_text(const Status& status) { return status ? "" : status.error().full_text(); }

TEST(ConvertedWav, OnlyAWholeFileIsAccepted) {
  ScratchFolder scratch;
  const std::string source = scratch / "voce.flac";
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -f lavfi -i "
                         "sine=frequency=300:duration=2 '" +
                         source + "'")
                            .c_str()),
            0);
  const std::string whole = scratch / "intera.wav";
  ASSERT_EQ(convert(source, whole), 0);
  const std::string bytes = read_file(whole);
  const std::size_t data = bytes.find("data");  // after "fmt " and ffmpeg's "LIST" of tags
  ASSERT_NE(data, std::string::npos);
  ASSERT_EQ(bytes.size(), data + 8 + 64000);  // 2 s of 16-bit samples at 16 kHz

  // ffmpeg writes the sizes last; a write that fails in its trailer still ends with status 0.
  const std::string cut = scratch / "tagliata.wav";
  ASSERT_EQ(convert(source, cut, 60'000), 0);
  ASSERT_EQ(std::filesystem::file_size(cut), 60'000u);

  std::string other_size = bytes;
  other_size[data + 4] = static_cast<char>(other_size[data + 4] + 2);  // the samples' size
  // The chunks before the samples alone, with the RIFF size of that length.
  std::string header = bytes.substr(0, data);
  header[4] = static_cast<char>(data - 8);
  header.replace(5, 3, 3, '\0');
  const std::string incomplete = "L'audio convertito per la trascrizione è incompleto: ";
  const struct {
    const char* name;
    std::string path;
    std::string contents;  // written unless the path exists already
    std::string error;
  } cases[] = {
      {"whole", whole, "", ""},
      {"cut at its trailer", cut, "",
       incomplete + "la lunghezza scritta nell'intestazione non è quella del file"},
      {"lost its last samples", scratch / "corta.wav", bytes.substr(0, bytes.size() - 2),
       incomplete + "la lunghezza scritta nell'intestazione non è quella del file"},
      {"samples and header disagree", scratch / "diversa.wav", other_size,
       incomplete + "la lunghezza dei campioni non è quella del file"},
      {"header alone", scratch / "testa.wav", header, incomplete + "mancano i campioni"},
      {"empty", scratch / "vuota.wav", "", incomplete + "il file è vuoto"},
      {"not a WAV", scratch / "testo.wav", "non è audio", incomplete + "manca l'intestazione WAV"},
      {"missing", scratch / "manca.wav", "",
       scratch / "manca.wav" + ": " + std::strerror(ENOENT) + " (os error 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!std::filesystem::exists(c.path) && std::string(c.name) != "missing")
      write_file(c.path, c.contents);
    EXPECT_EQ(error_text(check_converted_wav(c.path)), c.error);
  }
}

TEST(WhisperMessages, TheLoadersReasonAndWhisperCliErrorLines) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::string damage;  // empty: none
    bool not_opened;
    std::vector<std::string> errors;
  } cases[] = {
      {"bad magic",
       {"whisper_model_load: loading model", "whisper_model_load: invalid model data (bad magic)",
        "whisper_init_with_params_no_state: failed to load model",
        "error: failed to initialize whisper context"},
       "invalid model data (bad magic)",
       false,
       {"whisper_init_with_params_no_state: failed to load model",
        "error: failed to initialize whisper context"}},
      {"weights cut short",
       {"whisper_model_load: model size    =    3.57 MB",
        "whisper_model_load: ERROR not all tensors loaded from model file - expected 50, got 24"},
       "not all tensors loaded from model file - expected 50, got 24",
       false,
       {}},
      {"no weights at all",
       {"whisper_model_load: WARN no tensors loaded from model file - assuming empty model for "
        "testing",
        "terminate called after throwing an instance of 'std::out_of_range'"},
       "no tensors loaded from model file - assuming empty model for testing",
       false,
       {}},
      {"model cannot be opened",
       {"whisper_init_from_file_with_params_no_state: failed to open '/m/ggml-tiny.bin'"},
       "",
       true,
       {"whisper_init_from_file_with_params_no_state: failed to open '/m/ggml-tiny.bin'"}},
      {"its own errors, the last three kept",
       {"error: uno", "read_audio_data: failed to read audio data", "main: progress = 10%",
        "error: failed to read audio file 'a.wav'", "open: failed to open 'r.json' for writing"},
       "",
       false,
       {"read_audio_data: failed to read audio data", "error: failed to read audio file 'a.wav'",
        "open: failed to open 'r.json' for writing"}},
      // Words of the transcription itself are not the loader's.
      {"a transcript line", {"[00:00.000 --> 00:01.000]  bad magic"}, "", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WhisperMessages messages;
    for (const std::string& line : c.lines) messages.observe(line);
    EXPECT_EQ(messages.model_damage().value_or(""), c.damage);
    EXPECT_EQ(messages.model_not_opened(), c.not_opened);
    EXPECT_EQ(messages.errors(), c.errors);
  }
}

}  // namespace
}  // namespace morfanto::test
