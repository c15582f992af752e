// Runs the built morfanto-say as a child process, and ffprobe on what it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.hpp"

namespace {

namespace fs = std::filesystem;

// Exit status and captured stdout and stderr of one child run.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SayTool : public ::testing::Test {
 protected:
  // Each test gets its own fresh folder from mkdtemp, which fills in the XXXXXX in place and so
  // needs the writable copy. TearDown removes the folder with everything written into it.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "say-tool-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // MORFANTO_BIN_DIR, when set, names the build folder. Otherwise the tool is looked for next to
  // this test binary, found through /proc/self/exe.
  static std::string tool() {
    const char* bin = std::getenv("MORFANTO_BIN_DIR");
    const fs::path folder = bin ? fs::path(bin) : fs::canonical("/proc/self/exe").parent_path();
    return (folder / "morfanto-say").string();
  }

  // Runs a program by path or name with its output captured.
  Outcome run(const std::string& program, std::vector<std::string> arguments) {
    // The program becomes the first element of the argument vector handed to the child runner.
    arguments.insert(arguments.begin(), program);
    morfanto::test::Finished finished = morfanto::test::run(arguments);
    return {finished.exit_status, std::move(finished.out), std::move(finished.err)};
  }

  std::string write_text(const std::string& text) {
    const fs::path path = dir_ / "testo.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // ffprobe's view of a sound file: codec, rate, channels and duration, one "key=value" a line.
  std::string probe(const fs::path& path) {
    return run("ffprobe", {"-v", "error", "-show_entries",
                           "stream=codec_name,sample_rate,channels:format=format_name,duration",
                           "-of", "default=noprint_wrappers=1", path.string()})
        .out;
  }

  // 9 is the length of "duration=", so parsing starts at the number. -1 comes back when the key is
  // missing or from_chars reads nothing, which fails every lower bound checked later.
  static double duration_of(const std::string& probed) {
    const auto at = probed.find("duration=");
    if (at == std::string::npos) return -1;
    double seconds = -1;
    std::from_chars(probed.data() + at + 9, probed.data() + probed.size(), seconds);
    return seconds;
  }

  // A failure must exit with 1 and print exactly one line, so the only newline in stderr is its
  // last character.
  static void expect_one_error_line(const Outcome& outcome) {
    EXPECT_EQ(outcome.status, 1);
    ASSERT_FALSE(outcome.err.empty());
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  }

  fs::path dir_;
};

TEST_F(SayTool, ListsVoicesWithNameLanguageAndSample) {
  const Outcome outcome = run(tool(), {"-v", "?"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  std::istringstream lines(outcome.out);
  int count = 0;
  bool italian = false;
  for (std::string line; std::getline(lines, line); ++count) {
    // Every listing line carries the " # " that comes before the sample sentence.
    ASSERT_NE(line.find(" # "), std::string::npos) << line;
    // The Italian line must also show the language code "it" as a separate word.
    if (line.starts_with("Italian ")) italian = line.find(" it ") != std::string::npos;
  }
  EXPECT_GT(count, 10);
  EXPECT_TRUE(italian);
}

TEST_F(SayTool, SpeaksIntoAiffAndWav) {
  const std::string text = write_text("Buongiorno a tutti, questa è una prova della voce.");
  const struct {
    const char* name;
    const char* codec;
    const char* container;
  } cases[] = {{"voce.aiff", "pcm_s16be", "aiff"},
               {"voce.AIF", "pcm_s16be", "aiff"},
               {"voce.wav", "pcm_s16le", "wav"}};
  // The uppercase ".AIF" case checks that the extension is matched without regard to case. AIFF
  // must hold big-endian 16-bit samples and WAV little-endian, both mono at 22050 Hz.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path output = dir_ / c.name;
    const Outcome outcome =
        run(tool(), {"-v", "Italian", "-r", "180", "-o", output.string(), "-f", text});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string probed = probe(output);
    EXPECT_NE(probed.find(std::string("codec_name=") + c.codec), std::string::npos) << probed;
    EXPECT_NE(probed.find("sample_rate=22050"), std::string::npos) << probed;
    EXPECT_NE(probed.find("channels=1"), std::string::npos) << probed;
    EXPECT_NE(probed.find(std::string("format_name=") + c.container), std::string::npos);
    // Nine words at 180 a minute take about three seconds.
    EXPECT_GT(duration_of(probed), 1.5) << probed;
    EXPECT_LT(duration_of(probed), 8.0) << probed;
  }
}

TEST_F(SayTool, WithoutVoiceUsesTheDefaultAndNamesIgnoreCase) {
  const std::string text = write_text("Hello world.");
  const fs::path first = dir_ / "a.wav", second = dir_ / "b.wav";
  // With no -v the default voice speaks. The second run names a voice in all lowercase. Each run
  // must produce more than 0.3 s of sound.
  ASSERT_EQ(run(tool(), {"-o", first.string(), "-f", text}).status, 0);
  EXPECT_GT(duration_of(probe(first)), 0.3);
  ASSERT_EQ(run(tool(), {"-v", "english (america)", "-o", second.string(), "-f", text}).status, 0);
  EXPECT_GT(duration_of(probe(second)), 0.3);
}

TEST_F(SayTool, RatesOutsideTheRangeAreHeldToIt) {
  const std::string text = write_text("Uno due tre quattro cinque sei sette otto nove dieci.");
  const auto speak_at = [&](const std::string& rate) {
    const fs::path output = dir_ / ("r" + rate + ".wav");
    const Outcome outcome =
        run(tool(), {"-v", "Italian", "-r", rate, "-o", output.string(), "-f", text});
    EXPECT_EQ(outcome.status, 0) << rate << ": " << outcome.err;
    return read_file(output);
  };
  // The two ends of the range serve as references. Rates beyond them must produce byte-identical
  // files, and 450 against 80 words a minute must shrink the file to less than half.
  const std::string slowest = speak_at("80"), fastest = speak_at("450");
  EXPECT_EQ(speak_at("-23"), slowest);
  EXPECT_EQ(speak_at("0"), slowest);
  EXPECT_EQ(speak_at("100000"), fastest);
  EXPECT_GT(slowest.size(), 2 * fastest.size());
}

TEST_F(SayTool, EmptyTextGivesAnEmptyButValidFile) {
  const fs::path output = dir_ / "vuoto.aiff";
  ASSERT_EQ(run(tool(), {"-o", output.string(), "-f", write_text("")}).status, 0);
  // 54 bytes is the AIFF header with no samples, the same header size the sound file tests expect
  // before the sample bytes.
  EXPECT_EQ(fs::file_size(output), 54u);
  EXPECT_NE(probe(output).find("codec_name=pcm_s16be"), std::string::npos);
}

TEST_F(SayTool, FailuresPrintOneLineAndExitWithOne) {
  const std::string text = write_text("Ciao.");
  const std::string output = (dir_ / "voce.aiff").string();
  // The cases are an unknown voice, an .mp3 output, a missing text file, an output in a folder
  // that does not exist, a non-numeric rate, and no -f at all.
  const std::vector<std::vector<std::string>> cases = {
      {"-v", "Nessuna voce", "-o", output, "-f", text},
      {"-o", (dir_ / "voce.mp3").string(), "-f", text},
      {"-o", output, "-f", (dir_ / "manca.txt").string()},
      {"-o", (dir_ / "manca" / "voce.aiff").string(), "-f", text},
      {"-r", "veloce", "-o", output, "-f", text},
      {"-o", output},
  };
  for (const auto& arguments : cases) {
    // arguments[1] names the case in a failure message.
    SCOPED_TRACE(arguments[1]);
    expect_one_error_line(run(tool(), arguments));
  }
  // None of the failures may leave an output file behind.
  EXPECT_FALSE(fs::exists(output));
  EXPECT_FALSE(fs::exists(dir_ / "voce.mp3"));
}

// espeak-ng finds no data in an empty data folder and cannot start.
TEST_F(SayTool, SpeechThatCannotStartPrintsOneLineAndExitsWithOne) {
  const std::string text = write_text("Ciao.");
  fs::create_directories(dir_ / "vuota" / "espeak-ng-data");
  // The old value is copied before setenv, which may invalidate the pointer getenv returned.
  const char* previous = std::getenv("ESPEAK_DATA_PATH");
  const std::string saved = previous != nullptr ? previous : "";
  // The empty data folder is swapped in only for these two runs. The old value is put back before
  // any check, so a failing check cannot leak the setting into later tests.
  setenv("ESPEAK_DATA_PATH", (dir_ / "vuota").c_str(), 1);
  const Outcome speaking = run(tool(), {"-o", (dir_ / "voce.wav").string(), "-f", text});
  const Outcome listing = run(tool(), {"-v", "?"});
  if (previous != nullptr)
    setenv("ESPEAK_DATA_PATH", saved.c_str(), 1);
  else
    unsetenv("ESPEAK_DATA_PATH");
  for (const Outcome& outcome : {speaking, listing}) {
    expect_one_error_line(outcome);
    EXPECT_NE(outcome.err.find("Impossibile avviare la sintesi vocale"), std::string::npos)
        << outcome.err;
  }
  // A listing that cannot start prints nothing on stdout.
  EXPECT_EQ(listing.out, "");
  EXPECT_FALSE(fs::exists(dir_ / "voce.wav"));
}

}  // namespace
