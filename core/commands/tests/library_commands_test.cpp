// hald_identity, hald_read and spectrum through the real dispatcher, with Debian's ffmpeg and
// inputs made at test time.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "child_process.hpp"
#include "driver_client.hpp"
#include "imaging/decode.hpp"
#include "media_test_folder.hpp"

namespace morfanto::test {
namespace {

namespace fs = std::filesystem;

// Runs ffmpeg quietly, without reading stdin and overwriting `output`. The caller's arguments go
// in between, and the output path comes last.
void generate(const std::vector<std::string>& arguments, const std::string& output) {
  std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-v", "error", "-nostdin", "-y"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  command.push_back(output);
  const auto made = test::run(command);
  ASSERT_EQ(made.exit_status, 0) << made.err;
}

// A mono 48 kHz WAV of 32-bit float samples, written byte by byte.
void write_float_wav(const std::string& path, const std::vector<float>& samples) {
  std::string bytes;
  // Both lambdas append the integer's bytes exactly as they sit in memory.
  const auto u32 = [&](std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
  // Four bytes per mono float sample, so 24576 samples give 98304 bytes.
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 4);
  bytes += "RIFF";
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 8 of the fmt header, 16 of fmt body,
  // 8 of the data header, then the samples.
  u32(36 + data_size);
  bytes += "WAVEfmt ";
  u32(16);
  u16(3);  // IEEE float
  // One channel.
  u16(1);
  u32(48000);
  // Byte rate: 48000 frames × 4 bytes per frame.
  u32(48000 * 4);
  // Block align: one frame of one 4-byte sample.
  u16(4);
  u16(32);
  bytes += "data";
  u32(data_size);
  bytes.append(reinterpret_cast<const char*>(samples.data()), data_size);
  std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the index of the largest value. A tie keeps the earlier index, and an empty or
// single-element list gives 0.
std::size_t peak(const Json& values) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < values.size(); ++i)
    if (values[i].get<double>() > values[best].get<double>()) best = i;
  return best;
}

TEST(LibraryCommands, HaldIdentityWritesLevelEightAndHaldReadGivesItsTable) {
  TestFolder folder;
  DriverClient driver;
  // The folder `nuova` does not exist beforehand; the command must create it.
  const std::string path = folder / "nuova/identita.png";
  const Json written = driver.call("hald_identity", {{"path", path}});
  ASSERT_EQ(error_of(written), "");
  // A successful hald_identity answers with a null `ok`.
  EXPECT_TRUE(written["ok"].is_null());
  auto image = native::imaging::decode_with_metadata(path);
  ASSERT_TRUE(image) << image.error().full_text();
  // Level 8 makes an image 8³ = 512 pixels wide, holding a 64-step cube.
  EXPECT_EQ(image->image.width, 512u);
  EXPECT_EQ(image->image.form, native::imaging::PixelForm::Rgb16);

  const Json read = driver.call("hald_read", {{"path", path}});
  ASSERT_EQ(error_of(read), "");
  const Json& lut = read["ok"];
  ASSERT_TRUE(lut.is_object());
  // The test expects `size` to come before `data` in the reply.
  EXPECT_EQ(lut.begin().key(), "size");
  EXPECT_EQ(lut["size"], 64);
  // 64³ entries of three channels each, which is 786432 numbers.
  ASSERT_EQ(lut["data"].size(), 64u * 64 * 64 * 3);
  // Entry (1, 0, 0) and entry (0, 0, 63), as their shortest 32-bit forms.
  EXPECT_EQ(lut["data"][3].dump(), "0.015869383");
  EXPECT_EQ(lut["data"][4].dump(), "0.0");
  // The third coordinate varies slowest: entry (0, 0, 63) starts at 63·64·64·3, and +2 selects its
  // last channel.
  EXPECT_EQ(lut["data"][(63 * 64 * 64) * 3 + 2].dump(), "1.0");
}

TEST(LibraryCommands, HaldErrorsAndArguments) {
  TestFolder folder;
  DriverClient driver;
  const struct {
    const char* command;
    Json args;
    std::string error_start;
  } cases[] = {
      {"hald_identity",
       {{"path", folder / "hald.jpg"}},
       "Impossibile salvare l'immagine HALD: The JPEG encoder cannot write 16-bit RGB pixels"},
      {"hald_identity",
       {{"path", folder / "hald.xyz"}},
       "Impossibile salvare l'immagine HALD: The file extension of \"hald.xyz\" names no image "
       "format that can be written"},
      {"hald_read",
       {{"path", folder / "manca.png"}},
       "Impossibile leggere " + (folder / "manca.png")},
      {"hald_read", Json::object(), "Il comando hald_read manca dell'argomento `path`"},
      {"hald_identity", {{"path", 8}}, "Argomento `path` del comando hald_identity non valido"},
  };
  // Only the beginning of each error is compared, so the text that follows, such as the system's
  // reason, may differ.
  for (const auto& c : cases) {
    const std::string error = error_of(driver.call(c.command, c.args));
    EXPECT_TRUE(error.starts_with(c.error_start)) << error;
  }
  // Neither the refused writes nor the failed reads left a file behind.
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(LibraryCommands, SpectrumOfASineWithEveryFormOfStreamIndex) {
  TestFolder folder;
  // Bin 1000 at 48 kHz.
  generate(
      {"-f", "lavfi", "-i", "sine=frequency=5859.375:sample_rate=48000:duration=3", "-ac", "2"},
      folder / "seno.wav");
  DriverClient driver;
  // An absent, null and zero index all select the only stream.
  const Json accepted[] = {
      {{"path", folder / "seno.wav"}},
      {{"path", folder / "seno.wav"}, {"streamIndex", nullptr}},
      {{"path", folder / "seno.wav"}, {"streamIndex", 0}},
  };
  for (const Json& args : accepted) {
    const Json answer = driver.call("spectrum", args);
    ASSERT_EQ(error_of(answer), "") << args.dump();
    ASSERT_EQ(answer["ok"].size(), 4096u);
    EXPECT_EQ(peak(answer["ok"]), 1000u);
  }
  // Index 1 does not exist in the single-stream file, and the ffmpeg refusal is passed through.
  EXPECT_EQ(error_of(driver.call("spectrum", {{"path", folder / "seno.wav"}, {"streamIndex", 1}})),
            "FFmpeg: To ignore this, add a trailing '?' to the map.");

  // A text, a negative, 1.0, 1.5, a value past 32 bits and a boolean are all argument errors. The
  // integer 1 is not.
  for (const Json& index :
       {Json("1"), Json(-1), Json(1.0), Json(1.5), Json(4294967296u), Json(true)}) {
    const std::string error =
        error_of(driver.call("spectrum", {{"path", folder / "seno.wav"}, {"streamIndex", index}}));
    EXPECT_TRUE(error.starts_with("Argomento `streamIndex` del comando spectrum non valido"))
        << index.dump() << ": " << error;
  }
}

// A sample that is not a number makes every bin NaN, which the interface receives as null.
TEST(LibraryCommands, SpectrumValuesThatAreNotFiniteArriveAsNull) {
  TestFolder folder;
  // 24576 samples make 0.512 s at 48 kHz.
  std::vector<float> samples(3 * 8192);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(0.1f * i);
  // A single NaN sample is enough.
  samples[100] = std::nanf("");
  write_float_wav(folder / "nan.wav", samples);
  DriverClient driver;
  const Json answer = driver.call("spectrum", {{"path", folder / "nan.wav"}});
  ASSERT_EQ(error_of(answer), "");
  ASSERT_EQ(answer["ok"].size(), 4096u);
  for (const Json& value : answer["ok"]) ASSERT_TRUE(value.is_null()) << value.dump();
}

// A copy of the driver in a folder of its own, so that the ffmpeg beside it is a stand-in.
class LibraryLoneDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy runs from this folder, so any ffmpeg the test writes there is the one it finds.
    fs::copy_file(fs::path(bin_dir()) / "morfanto-driver", folder_.path() / "morfanto-driver");
  }
  // The stand-in: one process (exec), so a signal to it reaches everything it runs.
  void fake_ffmpeg(const std::string& body) {
    const fs::path tool = folder_.path() / "ffmpeg";
    std::ofstream(tool) << "#!/bin/sh\n" << body << "\n";
    // Adds read, write and execute for the owner so the script can run.
    fs::permissions(tool, fs::perms::owner_all, fs::perm_options::add);
  }
  // Each call starts its own driver from the copy, with the given environment.
  std::unique_ptr<DriverClient> driver(std::vector<std::string> environment = {}) {
    return std::make_unique<DriverClient>(std::move(environment),
                                          (folder_.path() / "morfanto-driver").string());
  }

  TestFolder folder_;
};

TEST_F(LibraryLoneDriver, WithoutFfmpegTheSpectrumCannotStart) {
  // PATH points to a folder that does not exist and no ffmpeg is written beside the copy, so
  // starting ffmpeg fails with ENOENT.
  EXPECT_EQ(
      error_of(driver({"PATH=" + (folder_ / "vuota")})->call("spectrum", {{"path", "x.wav"}})),
      "Impossibile avviare FFmpeg: No such file or directory (os error 2)");
}

// A missing /proc entry counts as gone, since the process has already been reaped.
bool process_is_gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  // The state follows the command name in parentheses; a zombie has ended already.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

// ffmpeg started for a spectrum ends with the application, even when the application is killed.
TEST_F(LibraryLoneDriver, FfmpegDiesWithTheApplication) {
  const std::string pid_file = folder_ / "pid";
  // $$ is the shell's pid, and exec makes sleep keep it. Writing to `.part` and then renaming
  // means the reader never sees a partial number.
  fake_ffmpeg("echo $$ > '" + pid_file + ".part' && mv '" + pid_file + ".part' '" + pid_file +
              "'\nexec sleep 600");
  auto app = driver();
  app->start("spectrum", {{"path", folder_ / "x.wav"}});
  // Waits up to a minute for the script to record its pid.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(pid_file) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(pid_file));
  pid_t pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(process_is_gone(pid));

  app.reset();  // SIGKILL to the driver
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!process_is_gone(pid) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(process_is_gone(pid));
  // Removes a leftover sleep so it does not outlive the test.
  if (!process_is_gone(pid)) ::kill(pid, SIGKILL);
}

}  // namespace
}  // namespace morfanto::test
