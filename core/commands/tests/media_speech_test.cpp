// tts and voices through the real dispatcher with the real morfanto-say, and ffprobe on what tts
// writes. TMPDIR points at the test's folder, so the speech folders can be watched.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "driver_client.hpp"
#include "media_test_folder.hpp"
#include "proc_files.hpp"

namespace morfanto::test {
namespace {

class MediaSpeech : public ::testing::Test {
 protected:
  MediaSpeech() : driver_({"TMPDIR=" + temp_.path().string()}) {}

  // The first audio stream of a file, as the core's ffprobe describes it.
  Json audio_stream(const std::string& path) {
    const Json answer = driver_.call("ffprobe", {{"path", path}});
    // On an error answer this returns null Json, which the callers' is_object check or get<double>
    // then rejects.
    if (!error_of(answer).empty()) return Json();
    // The ok value is ffprobe's JSON output carried as a string, so it is parsed a second time.
    // format.duration is itself a string and is turned into a number the same way.
    const Json probe = Json::parse(answer["ok"].get<std::string>());
    Json stream = probe["streams"].at(0);
    stream["duration_seconds"] = Json::parse(probe["format"]["duration"].get<std::string>());
    return stream;
  }

  Json speak(const std::string& id, const std::string& text, const Json& voice, double rate,
             const std::string& output) {
    return driver_.call(
        "tts", {{"id", id}, {"text", text}, {"voice", voice}, {"rate", rate}, {"output", output}});
  }

  TestFolder temp_;     // the system's temporary folder for the driver
  TestFolder outputs_;  // where the sound files go
  // This is declared after temp_ because members are built in declaration order. The constructor
  // reads temp_.path() to build the TMPDIR entry, so temp_ must already exist.
  DriverClient driver_;
};

TEST_F(MediaSpeech, VoicesListsNamesWithTheirLanguage) {
  const Json answer = driver_.call("voices", Json::object());
  ASSERT_EQ(error_of(answer), "");
  const Json& voices = answer["ok"];
  // The listing must hold more than ten voices. Each voice must have exactly the keys id then
  // label, and the label must be the id followed by its parenthesised part.
  ASSERT_GT(voices.size(), 10u);
  bool italian = false;
  for (const Json& voice : voices) {
    ASSERT_EQ(voice.size(), 2u);
    EXPECT_EQ(voice.begin().key(), "id");
    const std::string id = voice["id"], label = voice["label"];
    EXPECT_TRUE(label.starts_with(id + " (")) << label;
    EXPECT_TRUE(label.ends_with(")")) << label;
    std::string lower = label;
    // Each byte goes through unsigned char because tolower on a negative char is undefined.
    // Non-ASCII bytes pass unchanged, so only ASCII case is folded.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("ital") != std::string::npos) italian = true;
  }
  EXPECT_TRUE(italian) << voices.dump();
}

TEST_F(MediaSpeech, WritesAPlayableAiffAndRemovesItsFolder) {
  const std::string output = outputs_ / "voce.aiff";
  const Json answer = speak("tts-1", "Buongiorno, questa è una prova.", "Italian", 1, output);
  ASSERT_EQ(error_of(answer), "");
  EXPECT_TRUE(answer["ok"].is_null());
  const Json stream = audio_stream(output);
  ASSERT_TRUE(stream.is_object());
  // pcm_s16be is big-endian 16-bit PCM, and the duration check shows the file holds real speech
  // rather than just a header.
  EXPECT_EQ(stream["codec_name"], "pcm_s16be");
  EXPECT_GT(stream["duration_seconds"].get<double>(), 0.5);
  // Once the call has returned, no morfanto-say- entry may remain in TMPDIR.
  EXPECT_TRUE(temp_.entries_starting_with("morfanto-say-").empty());
}

TEST_F(MediaSpeech, RateChangesTheLengthAndNoVoiceMeansTheDefault) {
  const std::string text = "Uno, due, tre, quattro, cinque, sei, sette, otto.";
  const std::string slow = outputs_ / "lenta.aiff", fast = outputs_ / "veloce.aiff";
  // A null voice and an empty string must both be accepted as the default voice. At double the
  // rate, the speech should take at most half as long; if length scaled exactly with 1/rate, the
  // ratio between slow and fast would be four.
  ASSERT_EQ(error_of(speak("tts-2", text, nullptr, 0.5, slow)), "");
  ASSERT_EQ(error_of(speak("tts-3", text, "", 2, fast)), "");
  EXPECT_GT(audio_stream(slow)["duration_seconds"].get<double>(),
            2 * audio_stream(fast)["duration_seconds"].get<double>());
}

TEST_F(MediaSpeech, ToolErrorsReachTheCaller) {
  const std::string output = outputs_ / "voce.aiff";
  EXPECT_EQ(error_of(speak("tts-4", "Ciao", "Voce che non esiste", 1, output)),
            "Voce non trovata: Voce che non esiste");
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_TRUE(temp_.entries_starting_with("morfanto-say-").empty());
}

TEST_F(MediaSpeech, CancelledBeforeItStartsLeavesNothing) {
  const std::string output = outputs_ / "voce.aiff";
  // The id is killed before any call with it exists. The later tts with that id must then answer
  // Annullato, without writing output or leaving a folder.
  driver_.call("kill_process", {{"id", "tts-5"}});
  EXPECT_EQ(error_of(speak("tts-5", "Ciao", "Italian", 1, output)), "Annullato");
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_TRUE(temp_.entries_starting_with("morfanto-say-").empty());
}

// Whether a process runs whose command line mentions `text` (the speech tool names its text file).
// Processes end while the list is read: one that is gone mentions nothing.
bool process_mentions(const std::string& text) {
  for (const pid_t pid : test::process_ids()) {
    const std::string command_line =
        test::read_proc_file("/proc/" + std::to_string(pid) + "/cmdline");
    // cmdline separates arguments with NUL bytes. The searched path contains no NUL, so find still
    // matches it inside one argument.
    if (command_line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(MediaSpeech, CancelledWhileSpeakingRemovesItsFolder) {
  std::string text;
  // The 1500 repetitions make the speech long enough that it is still running when the kill
  // arrives.
  for (int i = 0; i < 1500; ++i) text += "Questa frase viene letta molte volte di seguito. ";
  const std::string id = driver_.start("tts", {{"id", "tts-6"},
                                               {"text", text},
                                               {"voice", "Italian"},
                                               {"rate", 1},
                                               {"output", outputs_ / "lunga.aiff"}});
  const std::string text_files = temp_.path().string() + "/morfanto-say-";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // This polls every 5 ms, for up to 60 s, until some process names a file under
  // TMPDIR/morfanto-say-. Only then is the kill sure to land mid-speech. If the deadline passes,
  // the assert below reports it.
  while (!process_mentions(text_files) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(temp_.entries_starting_with("morfanto-say-").empty());
  driver_.call("kill_process", {{"id", "tts-6"}});
  // wait collects the answer of the call started above, which must be the cancellation text. By
  // then the folder must already be gone.
  EXPECT_EQ(error_of(driver_.wait(id, std::chrono::seconds(60))), "Annullato");
  EXPECT_TRUE(temp_.entries_starting_with("morfanto-say-").empty());
}

}  // namespace
}  // namespace morfanto::test
