// The transcribe command through the real dispatcher (morfanto-driver): the real whisper-cli with
// a generated model, and a stand-in whisper-cli for the ways the tool can fail.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "driver_client.hpp"
#include "scratch_folder.hpp"
#include "whisper_model.hpp"

namespace morfanto::test {
namespace {

const std::string kPreparing = "Preparo l'audio\u2026";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string expected_threads() {
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return std::to_string(online <= 0 ? 4 : std::min(online, 8L));
}

// A data folder holding a model, a private temporary folder, and a sound file.
struct Transcription {
  ScratchFolder scratch;
  std::string data = scratch / "dati";
  std::string temp = scratch / "tmp";
  std::string sound = scratch / "voce.wav";
  std::vector<std::string> environment{"XDG_DATA_HOME=" + data, "TMPDIR=" + temp};

  explicit Transcription(int seconds = 3) {
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(temp);
    const std::string make_sound =
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
        "'sine=frequency=300:sample_rate=44100:duration=" +
        std::to_string(seconds) + "' -ac 2 '" + sound + "'";
    if (std::system(make_sound.c_str()) != 0) throw std::runtime_error("ffmpeg failed");
  }

  // Puts a generated model named `model` in the data folder the driver uses; returns its path.
  std::string place_model(DriverClient& driver, const std::string& model) {
    const Json folder = driver.call("data_dir", Json::object());
    const std::string models = folder["ok"].get<std::string>() + "/modelli";
    std::filesystem::create_directories(models);
    const std::string path = models + "/ggml-" + model + ".bin";
    test::write_whisper_model(path);
    return path;
  }

  std::vector<std::string> work_folders() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp))
      if (entry.path().filename().string().starts_with("morfanto-whisper-"))
        names.push_back(entry.path().string());
    return names;
  }
};

Json transcribe_args(const std::string& id, const std::string& path, const std::string& model,
                     const std::string& language = "it") {
  return {{"id", id}, {"path", path}, {"model", model}, {"language", language}, {"onProgress", 1}};
}

TEST(TranscribeCommand, RunsTheRealWhisperCliWithAGeneratedModel) {
  Transcription t(35);  // two 30-second windows, so whisper-cli reports its progress
  DriverClient driver(t.environment);
  t.place_model(driver, "tiny");

  const std::string call = driver.start("transcribe", transcribe_args("tr-real", t.sound, "tiny"));
  const Json answer = driver.wait(call, std::chrono::minutes(5));
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();

  const Json& segments = answer["ok"];
  ASSERT_TRUE(segments.is_array());
  ASSERT_FALSE(segments.empty());
  double previous_start = -1;
  for (const Json& segment : segments) {
    ASSERT_EQ(segment.size(), 3u);
    const std::vector<std::string> keys = {segment.begin().key(), std::next(segment.begin()).key(),
                                           std::prev(segment.end()).key()};
    EXPECT_EQ(keys, (std::vector<std::string>{"start", "end", "text"}));
    EXPECT_GE(segment["start"].get<double>(), previous_start);
    EXPECT_LE(segment["start"].get<double>(), segment["end"].get<double>());
    const std::string text = segment["text"].get<std::string>();
    EXPECT_NE(text.find("ciao"), std::string::npos) << text;
    EXPECT_FALSE(text.starts_with(" ") || text.ends_with(" ")) << text;
    previous_start = segment["start"].get<double>();
  }

  const std::vector<Json> messages = driver.messages(call);
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[0].dump(), Json({{"fraction", 0.01}, {"message", kPreparing}}).dump());
  double previous = 0.01;
  for (std::size_t i = 1; i < messages.size(); ++i) {
    const std::string text = messages[i]["message"].get<std::string>();
    EXPECT_TRUE(text.starts_with("Trascrizione ") && text.ends_with("%")) << text;
    const double fraction = messages[i]["fraction"].get<double>();
    EXPECT_GE(fraction, previous);
    EXPECT_LE(fraction, 0.99);
    previous = fraction;
  }
  EXPECT_TRUE(t.work_folders().empty());
}

TEST(TranscribeCommand, ABadModelNameFailsBeforeAnythingIsMade) {
  Transcription t;
  DriverClient driver(t.environment);
  const std::string too_long = "Nome del modello troppo lungo: al massimo 64 caratteri";
  const std::pair<std::string, std::string> cases[] = {
      {"../../altrove", "Nome del modello non valido: ../../altrove"},
      {"tiny/../base", "Nome del modello non valido: tiny/../base"},
      {".tiny", "Nome del modello non valido: .tiny"},
      {"", "Nome del modello non valido: "},
      {std::string(5000, 'a'), too_long},  // a plain name, but no model is named so
  };
  for (const auto& [model, error] : cases) {
    const Json answer = driver.call("transcribe", transcribe_args("tr-name", t.sound, model));
    EXPECT_EQ(error_of(answer), error);
    EXPECT_TRUE(driver.messages(answer["id"].get<std::string>()).empty());
  }
  EXPECT_TRUE(std::filesystem::is_empty(t.data));
  EXPECT_TRUE(t.work_folders().empty());
}

TEST(TranscribeCommand, AFailedConversionEndsWithFfmpegsErrorAndLeavesNoFolder) {
  Transcription t;
  DriverClient driver(t.environment);
  t.place_model(driver, "tiny");
  const std::string not_media = t.scratch / "appunti.txt";
  write_file(not_media, "solo testo, nessun suono\n");

  const Json answer = driver.call("transcribe", transcribe_args("tr-conv", not_media, "tiny"));
  const std::string error = error_of(answer);
  EXPECT_NE(error.find("Invalid data found when processing input"), std::string::npos) << error;
  EXPECT_TRUE(t.work_folders().empty());
}

std::string last_line(const std::string& text) { return text.substr(text.rfind('\n') + 1); }

// A driver whose files may not grow past `bytes`: a write beyond fails with EFBIG ("File too
// large"), as on a full disk, instead of raising SIGXFSZ. Its children inherit both.
// `program` runs another copy of the driver.
std::unique_ptr<DriverClient> driver_with_file_limit(Transcription& t, rlim_t bytes,
                                                     const std::string& program = "") {
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &saved);
  auto driver = std::make_unique<DriverClient>(t.environment, program);
  ::sigaction(SIGXFSZ, &saved, nullptr);
  t.place_model(*driver, "tiny");  // written by the test, before the limit
  const rlimit limit{bytes, bytes};
  if (::prlimit(driver->pid(), RLIMIT_FSIZE, &limit, nullptr) != 0)
    throw std::runtime_error("prlimit failed");
  return driver;
}

// The temporary folder fills up while ffmpeg writes the 16 kHz WAV (1,120,078 bytes for 35 s):
// midway ffmpeg fails; in its last buffered write, at the trailer, ffmpeg 5.1 only logs the
// failure and ends with status 0, and whisper-cli would transcribe the cut file. Either way the
// job ends with ffmpeg's cause on its last line and leaves no folder.
TEST(TranscribeCommand, AFullTemporaryFolderEndsTheJobWithTheCause) {
  for (const rlim_t limit : {rlim_t{1'100'000}, rlim_t{300'000}}) {
    SCOPED_TRACE(limit);
    Transcription t(35);
    auto driver = driver_with_file_limit(t, limit);
    const Json answer = driver->call("transcribe", transcribe_args("tr-full", t.sound, "tiny"),
                                     std::chrono::minutes(5));
    const std::string error = error_of(answer);
    ASSERT_FALSE(error.empty()) << answer.dump().substr(0, 200);
    EXPECT_NE(last_line(error).find("File too large"), std::string::npos) << error;
    EXPECT_EQ(error.find("Risultato di whisper"), std::string::npos) << error;
    EXPECT_TRUE(t.work_folders().empty());
  }
}

// whisper-cli says what went wrong on its error stream and ends with status 0 without a result:
// its own line is the one shown, after the missing result.
TEST(TranscribeCommand, WhisperCliLinesNameWhyTheResultIsMissing) {
  Transcription t;
  DriverClient driver(t.environment);
  t.place_model(driver, "tiny");
  const std::string error = error_of(driver.call(
      "transcribe", transcribe_args("tr-lang", t.sound, "tiny", "xx"), std::chrono::minutes(5)));
  EXPECT_TRUE(error.starts_with("Risultato di whisper non trovato: ")) << error;
  EXPECT_EQ(last_line(error), "error: unknown language 'xx'");
  EXPECT_TRUE(t.work_folders().empty());
}

// A model file damaged after it was placed: the real whisper-cli refuses it, and the text names
// the file, the loader's reason and the way to get a whole one.
TEST(TranscribeCommand, ADamagedModelIsNamedWithTheLoadersReason) {
  Transcription t;
  DriverClient driver(t.environment);
  const std::string model = t.place_model(driver, "tiny");
  const std::string whole = read_file(model);
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;  // the start of the loader's text
  } cases[] = {
      {"cut within the weights", whole.substr(0, whole.size() / 2),
       "not all tensors loaded from model file - expected "},
      {"cut before the weights", whole.substr(0, 2000), "no tensors loaded from model file"},
      {"not a model", std::string(5000, 'x'), "invalid model data (bad magic)"},
      {"one byte", "g", "invalid model data (bad magic)"},
  };
  const std::string head = "Il file del modello " + model + " è danneggiato o incompleto (";
  const std::string advice =
      "): eliminalo, e alla prossima trascrizione il modello sarà scaricato di nuovo";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(model, c.bytes);
    const std::string error = error_of(driver.call(
        "transcribe", transcribe_args("tr-model", t.sound, "tiny"), std::chrono::minutes(5)));
    EXPECT_TRUE(error.starts_with(head + c.reason)) << error;
    EXPECT_TRUE(error.ends_with(advice)) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_TRUE(t.work_folders().empty());
  }
}

// A copy of the driver with a stand-in whisper-cli beside it. The stand-in records its arguments
// in "whisper-cli.args", finds its output base after "-of", then runs `behaviour`.
struct StandIn {
  Transcription t;
  std::string bin = t.scratch / "bin";
  std::string tool = bin + "/whisper-cli";

  explicit StandIn(const std::string& behaviour) {
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(test::bin_dir() + "/morfanto-driver", bin + "/morfanto-driver");
    write_file(tool,
               "#!/bin/sh\n"
               "printf '%s\\n' \"$@\" > \"$0.args\"\n"
               "while [ $# -gt 0 ]; do [ \"$1\" = -of ] && out=\"$2\"; shift; done\n" +
                   behaviour + "\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  }
  std::unique_ptr<DriverClient> driver() {
    return std::make_unique<DriverClient>(t.environment, bin + "/morfanto-driver");
  }
};

TEST(TranscribeCommand, PassesItsArgumentsAndReadsAResultWithInvalidUtf8) {
  StandIn s(
      "printf 'whisper_print_progress_callback: progress =  45%%\\n' >&2\n"
      "printf '{\"transcription\": [{\"offsets\": {\"from\": 1500, \"to\": 3250},"
      " \"text\": \" perch\\303\"}, {\"text\": \"  \"}]}' > \"$out.json\"");
  auto driver = s.driver();
  const std::string model = s.t.place_model(*driver, "small");

  const Json answer =
      driver->call("transcribe", transcribe_args("tr-args", s.t.sound, "small", "auto"));
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  EXPECT_EQ(answer["ok"].dump(), R"([{"start":1.5,"end":3.25,"text":"perch)"
                                 "\xef\xbf\xbd"
                                 R"("}])");

  const std::vector<std::string> args = lines_of(read_file(s.tool + ".args"));
  ASSERT_EQ(args.size(), 12u) << read_file(s.tool + ".args");
  const std::string folder = args[3].substr(0, args[3].rfind('/'));
  EXPECT_TRUE(folder.starts_with(s.t.temp + "/morfanto-whisper-")) << folder;
  EXPECT_EQ(args, (std::vector<std::string>{"-m", model, "-f", folder + "/audio.wav", "-l", "auto",
                                            "-t", expected_threads(), "-oj", "-of",
                                            folder + "/risultato", "-pp"}));
  EXPECT_TRUE(s.t.work_folders().empty());

  const std::vector<Json> messages = driver->messages(answer["id"].get<std::string>());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].dump(), R"({"fraction":0.45,"message":"Trascrizione 45%"})");
}

TEST(TranscribeCommand, EachFailureOfTheToolBecomesTheErrorTextAndLeavesNoFolder) {
  struct Case {
    const char* name;
    std::string behaviour;
    std::string error;  // the whole text, or the part it must contain
    bool exact;
  };
  const Case cases[] = {
      {"non-zero exit with error lines",
       "echo 'whisper_init_from_file: caricamento' >&2\n"
       "echo 'error: failed to read audio file' >&2\nexit 1",
       "whisper_init_from_file: caricamento\nerror: failed to read audio file", true},
      {"non-zero exit and a silent error stream", "exit 3", "whisper-cli è terminato con un errore",
       false},
      {"success without a result file", "exit 0",
       "Risultato di whisper non trovato: No such file or directory (os error 2)", true},
      // whisper-cli 1.9.1's words when its result cannot be created; it still ends with 0.
      {"a result that cannot be written",
       "echo \"open: failed to open '/pieno/risultato.json' for writing\" >&2\nexit 0",
       "Risultato di whisper non trovato: No such file or directory (os error 2)\n"
       "open: failed to open '/pieno/risultato.json' for writing",
       true},
      {"a result that is not JSON", "printf '{\"transcription\": [' > \"$out.json\"",
       "Risultato di whisper non valido: [json.exception.parse_error.101] parse error", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandIn s(c.behaviour);
    auto driver = s.driver();
    s.t.place_model(*driver, "tiny");
    const Json answer = driver->call("transcribe", transcribe_args("tr-fail", s.t.sound, "tiny"));
    const std::string error = error_of(answer);
    if (c.exact)
      EXPECT_EQ(error, c.error);
    else
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(s.t.work_folders().empty());
  }
}

// whisper-cli does not check the writes of its result: one stopped by the file size limit (as by
// a full disk) leaves a cut result, and the job names what stopped it.
TEST(TranscribeCommand, AResultCutByAFullDiskNamesTheCause) {
  StandIn s(
      "printf '{\"transcription\": [' > \"$out.json\"\n"
      "i=0; while [ $i -lt 20000 ]; do printf '{\"text\": \"ciao\"},'; i=$((i+1)); done "
      ">> \"$out.json\" 2>/dev/null\n"
      "printf ']}' >> \"$out.json\"\nexit 0");
  // The 3-second WAV (96 KB) fits; the result (340 KB) does not.
  auto driver = driver_with_file_limit(s.t, 200'000, s.bin + "/morfanto-driver");
  const std::string error =
      error_of(driver->call("transcribe", transcribe_args("tr-cut", s.t.sound, "tiny")));
  EXPECT_TRUE(error.starts_with("Risultato di whisper non valido: ")) << error;
  EXPECT_EQ(last_line(error), std::string(std::strerror(EFBIG)) + " (os error 27)");
  EXPECT_TRUE(s.t.work_folders().empty());
}

TEST(TranscribeCommand, StopDuringTheTranscriptionKillsTheToolAndCleansUp) {
  StandIn s("printf 'whisper_print_progress_callback: progress =  10%%\\n' >&2\nexec sleep 120");
  auto driver = s.driver();
  s.t.place_model(*driver, "tiny");
  const std::string call =
      driver->start("transcribe", transcribe_args("tr-stop", s.t.sound, "tiny"));
  for (int i = 0; i < 600 && driver->messages(call).size() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(driver->messages(call).size(), 2u) << "the stand-in never reported progress";

  EXPECT_EQ(driver->call("kill_process", {{"id", "tr-stop"}})["ok"], nullptr);
  EXPECT_EQ(error_of(driver->wait(call)), "Annullato");
  EXPECT_TRUE(s.t.work_folders().empty());

  // The command forgot the id: the same id works again.
  const std::string again =
      driver->start("transcribe", transcribe_args("tr-stop", "/nessun/file", "tiny"));
  EXPECT_NE(error_of(driver->wait(again)), "Annullato");
}

// True while the process runs (a zombie has ended).
bool process_runs(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t end_of_name = line.rfind(')');
  return end_of_name != std::string::npos && line.size() > end_of_name + 2 &&
         line[end_of_name + 2] != 'Z' && line[end_of_name + 2] != 'X';
}

TEST(TranscribeCommand, QuittingKillsTheRunningTool) {
  StandIn s("echo $$ > \"$0.pid\"\nprintf 'progress =  10%%\\n' >&2\nexec sleep 120");
  auto driver = s.driver();
  s.t.place_model(*driver, "tiny");
  const std::string call =
      driver->start("transcribe", transcribe_args("tr-quit", s.t.sound, "tiny"));
  for (int i = 0; i < 600 && driver->messages(call).size() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(driver->messages(call).size(), 2u) << "the stand-in never reported progress";
  const std::string pid = lines_of(read_file(s.tool + ".pid")).at(0);
  ASSERT_TRUE(process_runs(pid));

  driver->send_line({{"exit", true}});
  driver->finish();
  for (int i = 0; i < 200 && process_runs(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(process_runs(pid));
}

}  // namespace
}  // namespace morfanto::test
