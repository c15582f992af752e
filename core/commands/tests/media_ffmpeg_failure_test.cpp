// What a failed ffmpeg run answers through the real dispatcher, with Debian's ffmpeg: the last
// line (the one a job card shows) names the cause, in the C locale and in the Italian one that
// the window takes from a user's environment, while ffmpeg prints its texts in English.
#include <gtest/gtest.h>
#include <locale.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "driver_client.hpp"
#include "media_test_folder.hpp"
#include "proc_files.hpp"

namespace morfanto::test {
namespace {

// The driver in the given locale, taken from its environment as the window takes it.
std::vector<std::string> locale_environment(const std::string& locale) {
  return {"LC_ALL=" + locale, "MORFANTO_DRIVER_USER_LOCALE=1"};
}

// The system's text for an error number in a locale, as the driver's own file commands give it.
std::string error_text_in(const std::string& locale, int error_number) {
  const locale_t chosen = ::newlocale(LC_ALL_MASK, locale.c_str(), locale_t{});
  if (chosen == locale_t{}) return "";
  std::string text = ::strerror_l(error_number, chosen);
  ::freelocale(chosen);
  return text;
}

void make(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-v", "error", "-nostdin", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  const Finished made = run(argv);
  ASSERT_EQ(made.exit_status, 0) << made.err;
}

std::string last_line(const std::string& text) { return text.substr(text.rfind('\n') + 1); }

struct Failure {
  std::string label;
  std::vector<std::string> args;  // after the interface's prefix
  std::string shown;              // held by the last line
  bool past_size_limit = false;   // run by a driver whose files may not grow past 30000 bytes
};

class MediaFfmpegFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    make({"-f", "lavfi", "-i", "testsrc=duration=3:size=160x120", "-f", "lavfi", "-i",
          "sine=duration=3", "-c:v", "libx264", "-c:a", "aac", clip_});
    make({"-f", "lavfi", "-i", "testsrc=duration=10:size=320x240", "-f", "lavfi", "-i",
          "sine=duration=10", "-c:v", "libx264", "-g", "25", "-c:a", "aac", long_clip_});
    make({"-f", "lavfi", "-i", "sine=duration=2:frequency=440", "-c:a", "libvorbis", first_oga_});
    make({"-f", "lavfi", "-i", "sine=duration=2:frequency=660", "-c:a", "libvorbis", second_oga_});
    std::ofstream(list_) << "file '" << first_oga_ << "'\nfile '" << second_oga_ << "'\n";
    make({"-f", "lavfi", "-i", "sine=duration=3", "-c:a", "flac", flac_});
    std::ofstream(subtitles_) << "1\n00:00:00,000 --> 00:00:01,000\nciao\n";
    make({"-i", clip_, "-i", subtitles_, "-map", "0", "-map", "1", "-c", "copy", "-c:s", "mov_text",
          with_subtitles_});
    // AAC damaged packet by packet: its decoding errors include ffmpeg's generic error -1,
    // "Operation not permitted".
    make({"-f", "lavfi", "-i", "sine=duration=3", "-c:a", "aac", sound_});
    make({"-i", sound_, "-c", "copy", "-bsf:a", "noise=amount=3", damaged_});
    std::filesystem::copy_file(clip_, half_);
    std::filesystem::resize_file(half_, std::filesystem::file_size(clip_) / 2);
  }

  std::vector<Failure> failures() const {
    const std::string nowhere = folder_ / "manca.mp4";
    return {
        {"a split past the file-size limit",
         {"-i", long_clip_, "-c", "copy", "-f", "segment", "-segment_time", "2",
          folder_ / "p-%03d.mkv"},
         "av_interleaved_write_frame(): File too large",
         true},
        {"a wav past the file-size limit",
         {"-i", long_clip_, "-vn", out("wav")},
         "File too large",
         true},
        // ffmpeg itself ends this one with status 0.
        {"an mkv past the file-size limit",
         {"-i", long_clip_, "-f", "matroska", out("mkv")},
         "File too large",
         true},
        {"a full disk",
         {"-i", clip_, "-c:v", "libx264", "-f", "mp4", "/dev/full"},
         "No space left on device"},
        // ffmpeg itself ends this one with status 0.
        {"a disk full at the end",
         {"-i", clip_, "-c:v", "libx264", "-f", "matroska", "/dev/full"},
         "No space left on device"},
        {"an encoder refusing an option",
         {"-i", clip_, "-c:a", "libmp3lame", "-ar", "7", out("mp3")},
         "Specified sample rate 7 is not supported"},
        {"damaged sound to an encoder refusing an option",
         {"-i", damaged_, "-vn", "-c:a", "libmp3lame", "-ar", "7", out("mp3")},
         "Specified sample rate 7 is not supported"},
        {"libopus at 44100 Hz",
         {"-i", clip_, "-vn", "-c:a", "libopus", "-ar", "44100", out("opus")},
         "Specified sample rate 44100 is not supported"},
        {"libx264 at an odd size",
         {"-f", "lavfi", "-i", "testsrc=duration=1:size=161x121", "-c:v", "libx264", "-pix_fmt",
          "yuv420p", out("mp4")},
         "width not divisible by 2 (161x121)"},
        {"a crf that is not a number",
         {"-i", clip_, "-c:v", "libx264", "-crf", "abc", out("mp4")},
         "Error setting option crf to value abc."},
        {"an input cut in half", {"-i", half_, out("mkv")}, "moov atom not found"},
        {"two Vorbis files merged by copy into mp3",
         {"-f", "concat", "-safe", "0", "-i", list_, "-c", "copy", out("mp3")},
         "[mp3 @ "},
        {"mov_text copied into mkv",
         {"-i", with_subtitles_, "-map", "0", "-c", "copy", out("mkv")},
         "Subtitle codec"},
        {"flac copied into mp4",
         {"-i", flac_, "-c", "copy", out("mp4")},
         "flac in MP4 support is experimental"},
        {"a missing input", {"-i", nowhere, out("mp4")}, nowhere + ": No such file or directory"},
        {"an audio input without a sample rate",
         {"-i", first_oga_, "-f", "s16le", "-ar", "0", "-i", "/dev/null", "-filter_complex",
          "[0:a][1:a]concat=n=2:v=0:a=1[a]", "-map", "[a]", out("mp3")},
         "Error setting option time_base to value 1/0."},
        {"a filter option that does not parse",
         {"-i", clip_, "-vf", "scale=w=abc", out("mp4")},
         "Invalid size 'abc'"},
    };
  }

  // A fresh output name for each run, since the runs go on at the same time.
  std::string out(const std::string& extension) const {
    return folder_ / ("uscita-" + std::to_string(++outputs_) + "." + extension);
  }

  TestFolder folder_;
  const std::string clip_ = folder_ / "clip.mp4";
  const std::string long_clip_ = folder_ / "lungo.mp4";
  const std::string first_oga_ = folder_ / "uno.oga";
  const std::string second_oga_ = folder_ / "due.oga";
  const std::string list_ = folder_ / "elenco.txt";
  const std::string flac_ = folder_ / "suono.flac";
  const std::string subtitles_ = folder_ / "sottotitoli.srt";
  const std::string with_subtitles_ = folder_ / "sottotitolato.mp4";
  const std::string sound_ = folder_ / "suono.m4a";
  const std::string damaged_ = folder_ / "rovinato.m4a";
  const std::string half_ = folder_ / "metà.mp4";
  mutable int outputs_ = 0;
};

TEST_F(MediaFfmpegFailure, TheShownLineNamesTheCauseInEveryLocale) {
  for (const std::string locale : {"C", "it_IT.UTF-8"}) {
    SCOPED_TRACE(locale);
    const std::string missing_text = error_text_in(locale, ENOENT);
    ASSERT_NE(missing_text, "") << locale << " is not installed";
    DriverClient driver(locale_environment(locale));
    DriverClient limited(locale_environment(locale));
    const rlimit small{30000, 30000};
    ASSERT_EQ(::prlimit(limited.pid(), RLIMIT_FSIZE, &small, nullptr), 0);

    // The driver's own texts follow the locale, as the window's do.
    const std::string nowhere = folder_ / "manca.txt";
    EXPECT_EQ(error_of(driver.call("fs_read_text", {{"path", nowhere}})),
              nowhere + ": " + missing_text + " (os error 2)");

    std::vector<std::pair<Failure, std::string>> calls;
    for (const Failure& failure : failures()) {
      DriverClient& runner = failure.past_size_limit ? limited : driver;
      calls.emplace_back(
          failure, runner.start("ffmpeg_run", {{"id", "fallita-" + std::to_string(calls.size())},
                                               {"args", concat(ffmpeg_prefix(), failure.args)},
                                               {"onProgress", "canale"}}));
    }
    for (const auto& [failure, call] : calls) {
      SCOPED_TRACE(failure.label);
      DriverClient& runner = failure.past_size_limit ? limited : driver;
      const std::string error = error_of(runner.wait(call, std::chrono::seconds(180)));
      EXPECT_NE(last_line(error).find(failure.shown), std::string::npos) << error;
      EXPECT_LE(std::count(error.begin(), error.end(), '\n'), 3) << error;
      for (const char* noise : {"Conversion failed!", "frame=", "video:", "[error] ", "[warning] "})
        EXPECT_EQ(error.find(noise), std::string::npos) << noise << " in " << error;
    }
  }
}

// An ffmpeg that the system kills (as it kills the largest process when memory runs out) ends
// with a text naming the signal, not as if it had failed by itself.
TEST(MediaFfmpegEnd, AKilledFfmpegIsNamedWithItsSignal) {
  DriverClient driver(locale_environment("it_IT.UTF-8"));
  const std::string call = driver.start(
      "ffmpeg_run", {{"id", "ucciso"},
                     {"args", concat(ffmpeg_prefix(), {"-re", "-f", "lavfi", "-i",
                                                       "sine=duration=3600", "-f", "null", "-"})},
                     {"onProgress", "canale"}});
  std::vector<pid_t> ffmpeg;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((ffmpeg = children_named(driver.pid(), "ffmpeg")).empty() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(ffmpeg.size(), 1u);
  ASSERT_EQ(::kill(ffmpeg[0], SIGKILL), 0);
  const std::string error = error_of(driver.wait(call));
  EXPECT_TRUE(last_line(error).ends_with("ffmpeg è terminato per il segnale SIGKILL (Killed)"))
      << error;
}

// ffmpeg_bytes runs ffmpeg as ffmpeg_run does; its failures read the same.
TEST(MediaFfmpegEnd, AFrameGrabFailureNamesItsCause) {
  TestFolder folder;
  const std::string clip = folder / "clip.mp4", half = folder / "metà.mp4";
  make({"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48", "-c:v", "libx264", clip});
  std::filesystem::copy_file(clip, half);
  std::filesystem::resize_file(half, std::filesystem::file_size(clip) / 2);
  DriverClient driver;
  const std::string error = error_of(
      driver.call("ffmpeg_bytes", {{"id", "fotogramma"},
                                   {"args",
                                    {"-hide_banner", "-v", "error", "-i", half, "-frames:v", "1",
                                     "-f", "image2pipe", "-c:v", "mjpeg", "-"}}}));
  EXPECT_TRUE(last_line(error).starts_with("[mov,mp4,m4a,3gp,3g2,mj2 @ ")) << error;
  EXPECT_TRUE(last_line(error).ends_with("] moov atom not found")) << error;
  EXPECT_EQ(error.find("[error] "), std::string::npos) << error;
}

}  // namespace
}  // namespace morfanto::test
