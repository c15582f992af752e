// Averaged spectra: the frame rules on samples made here, and whole runs with Debian's ffmpeg on
// files it generates (and stand-ins for the ways ffmpeg fails).
#include "spectrum/spectrum.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "temporary_folder.hpp"

namespace morfanto::native::spectrum {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kN = 8192;

std::vector<float> sine(std::size_t count, double bin, double amplitude = 1.0) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = static_cast<float>(
        amplitude * std::sin(2 * std::numbers::pi * bin * static_cast<double>(i) / kN));
  return samples;
}

std::size_t peak(const std::vector<double>& values) {
  return static_cast<std::size_t>(std::max_element(values.begin(), values.end()) - values.begin());
}

bool all_equal(const std::vector<double>& values, double expected) {
  return std::all_of(values.begin(), values.end(), [&](double v) { return v == expected; });
}

TEST(SpectrumOf, TooFewSamplesOrSilenceGiveTheFloor) {
  const struct {
    std::vector<float> samples;
    const char* what;
  } cases[] = {
      {{}, "nothing"},
      {sine(2 * kN - 1, 100), "one sample short of a frame"},
      {std::vector<float>(5 * kN, 0.0f), "digital silence"},
      {std::vector<float>(5 * kN, 3e-5f), "below the silence threshold"},
  };
  for (const auto& c : cases) {
    const auto values = spectrum_of(c.samples, kN, 400);
    ASSERT_EQ(values.size(), kN / 2) << c.what;
    EXPECT_TRUE(all_equal(values, 10 * std::log10(1e-20))) << c.what;
  }
  EXPECT_EQ(10 * std::log10(1e-20), -200.0);
  // From 2n samples on, one frame at sample 0 is used.
  EXPECT_FALSE(all_equal(spectrum_of(sine(2 * kN, 100), kN, 400), -200));
}

TEST(SpectrumOf, SineAtABinCentrePeaksThereAndFallsOffQuickly) {
  for (const double bin : {40.0, 1000.0, 3000.0}) {
    const auto values = spectrum_of(sine(60 * kN, bin), kN, 400);
    const auto j = static_cast<std::size_t>(bin);
    ASSERT_EQ(peak(values), j);
    // The Hann window's main lobe: the neighbours are 6 dB down, two bins away almost nothing.
    EXPECT_NEAR(values[j] - values[j - 1], 6.02, 0.1);
    EXPECT_NEAR(values[j] - values[j + 1], 6.02, 0.1);
    EXPECT_GT(values[j] - values[j + 3], 80);
    // Amplitude 1, Hann window: |X| = n / 4, so the power is (n / 4)².
    EXPECT_NEAR(values[j], 20 * std::log10(kN / 4.0), 0.01);
  }
}

// Silent stretches do not lower the average, and only the chosen frames count: with one loud
// frame among quiet ones the level drops by the number of frames used.
TEST(SpectrumOf, AveragesOnlyFramesThatAreNotSilent) {
  std::vector<float> with_gaps = sine(40 * kN, 500);
  for (std::size_t i = 10 * kN; i < 30 * kN; ++i) with_gaps[i] = 0;
  const auto full = spectrum_of(sine(40 * kN, 500), kN, 400);
  const auto gaps = spectrum_of(with_gaps, kN, 400);
  EXPECT_NEAR(gaps[500], full[500], 1e-6);

  // 2n samples make one frame, at 0; 3n samples make two, at 0 and n.
  std::vector<float> second_quiet = sine(3 * kN, 500);
  for (std::size_t i = kN; i < 3 * kN; ++i) second_quiet[i] *= 0.001f;
  const auto one =
      spectrum_of(std::vector<float>(second_quiet.begin(), second_quiet.begin() + 2 * kN), kN, 400);
  const auto two = spectrum_of(second_quiet, kN, 400);
  EXPECT_NEAR(one[500] - two[500], 10 * std::log10(2.0), 0.01);
  // At most max_frames frames: with one frame allowed, only the loud frame at 0 is used.
  EXPECT_NEAR(spectrum_of(second_quiet, kN, 1)[500], one[500], 1e-9);
}

class SpectrumRun : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return folder_.file(name); }

  // Makes a file with ffmpeg from lavfi sources; every extra argument goes before the output.
  void generate(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-v", "error", "-nostdin", "-y"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.push_back(output);
    const auto made = morfanto::test::run(command);
    ASSERT_EQ(made.exit_status, 0) << made.err;
  }

  // A stand-in for ffmpeg: a shell script that runs `body` (one process, no forks).
  std::string fake(const std::string& body) {
    const std::string path = file("ffmpeg-finto");
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  morfanto::test::TemporaryFolder folder_{"morfanto-spectrum-test-"};
};

TEST_F(SpectrumRun, SineFilePeaksInItsBin) {
  // 48 kHz: bin 1000 lies at 1000 × 48000 / 8192 = 5859.375 Hz.
  generate({"-f", "lavfi", "-i", "sine=frequency=5859.375:sample_rate=48000:duration=4", "-ac", "2",
            "-c:a", "pcm_s16le"},
           file("seno.wav"));
  auto values = average_spectrum("ffmpeg", file("seno.wav"), std::nullopt);
  ASSERT_TRUE(values) << values.error().full_text();
  ASSERT_EQ(values->size(), 4096u);
  EXPECT_EQ(peak(values.value()), 1000u);
}

TEST_F(SpectrumRun, LowPassedNoiseFallsAwayAboveItsCutOff) {
  // Cut at 8 kHz (bin 1365 at 48 kHz), steeply.
  generate({"-f", "lavfi", "-i", "anoisesrc=color=white:sample_rate=48000:duration=6:seed=3", "-af",
            "lowpass=f=8000,lowpass=f=8000,lowpass=f=8000,lowpass=f=8000", "-c:a", "flac"},
           file("rumore.flac"));
  auto values = average_spectrum("ffmpeg", file("rumore.flac"), std::nullopt);
  ASSERT_TRUE(values) << values.error().full_text();
  const auto level = [&](double hz) {
    return (*values)[static_cast<std::size_t>(hz * 8192 / 48000)];
  };
  EXPECT_NEAR(level(2000), level(4000), 3);
  EXPECT_GT(level(4000) - level(16000), 60);
  EXPECT_GT(level(4000) - level(11000), 25);
  // The first bin above the cut-off where the level is 10 dB under the passband.
  std::size_t edge = 0;
  while (edge < values->size() && (*values)[edge] > level(4000) - 10) ++edge;
  EXPECT_NEAR(static_cast<double>(edge) * 48000 / 8192, 8000, 1200);
}

TEST_F(SpectrumRun, StreamIndexChoosesTheStream) {
  // Stream 0 is video, 1 and 2 are sines at bins 300 and 900.
  generate({"-f",   "lavfi",    "-i",   "testsrc=size=64x48:rate=5:duration=2",
            "-f",   "lavfi",    "-i",   "sine=frequency=1757.8125:sample_rate=48000:duration=2",
            "-f",   "lavfi",    "-i",   "sine=frequency=5273.4375:sample_rate=48000:duration=2",
            "-map", "0",        "-map", "1",
            "-map", "2",        "-c:v", "mpeg4",
            "-c:a", "pcm_s16le"},
           file("due tracce.mkv"));
  const struct {
    std::optional<std::uint32_t> index;
    std::size_t bin;
  } cases[] = {{std::nullopt, 300}, {1, 300}, {2, 900}};
  for (const auto& c : cases) {
    auto values = average_spectrum("ffmpeg", file("due tracce.mkv"), c.index);
    ASSERT_TRUE(values) << values.error().full_text();
    EXPECT_EQ(peak(values.value()), c.bin);
  }
  // Stream 0 has no audio to give.
  auto video = average_spectrum("ffmpeg", file("due tracce.mkv"), 0);
  ASSERT_FALSE(video);
  EXPECT_TRUE(video.error().full_text().starts_with("FFmpeg: ")) << video.error().full_text();
}

// Names that ffmpeg would read as a protocol or an option are plain files to it.
TEST_F(SpectrumRun, FileNamesAreNeverProtocolsOrOptions) {
  generate({"-f", "lavfi", "-i", "sine=frequency=5859.375:sample_rate=48000:duration=1"},
           file("seno.wav"));
  for (const std::string name : {"pipe:0", "-map", "concat:seno.wav|seno.wav"}) {
    fs::copy_file(file("seno.wav"), file(name));
    const fs::path before = fs::current_path();
    fs::current_path(folder_.path());
    auto values = average_spectrum("ffmpeg", name, std::nullopt);
    fs::current_path(before);
    ASSERT_TRUE(values) << name << ": " << values.error().full_text();
    EXPECT_EQ(peak(values.value()), 1000u) << name;
  }
}

TEST_F(SpectrumRun, PassesTheArgumentsInOrder) {
  const std::string listed = file("argomenti.txt");
  const std::string ffmpeg = fake("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + listed +
                                  "'\nprintf '\\0\\0\\0\\0'");
  const std::string header =
      "-hide_banner\n-nostdin\n-v\nerror\n-i\nfile:" + file("a b.wav") + "\n";
  const std::string tail = "-t\n600\n-ac\n1\n-f\nf32le\npipe:1\n";
  const struct {
    std::optional<std::uint32_t> index;
    std::string arguments;
  } cases[] = {{std::nullopt, header + tail},
               {2, header + "-map\n0:2\n" + tail},
               {4294967295u, header + "-map\n0:4294967295\n" + tail}};
  for (const auto& c : cases) {
    auto values = average_spectrum(ffmpeg, file("a b.wav"), c.index);
    ASSERT_TRUE(values) << values.error().full_text();
    // One sample: no frame.
    EXPECT_TRUE(all_equal(values.value(), -200));
    std::ifstream in(listed);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.arguments);
  }
}

TEST_F(SpectrumRun, FailuresNameFfmpegsLastErrorLine) {
  const struct {
    std::string script;
    std::string error;
  } cases[] = {
      {"printf 'primo\\nsecondo\\r\\n' >&2; exit 1", "FFmpeg: secondo"},
      {"printf 'riga senza fine' >&2; exit 3", "FFmpeg: riga senza fine"},
      {"printf 'riga\\n\\n' >&2; exit 1", "FFmpeg: "},
      {"exit 1", "FFmpeg: errore di decodifica"},
      {"printf 'campioni' ; printf 'ucciso\\n' >&2; kill -9 $$",
       "FFmpeg: ucciso\nFFmpeg è terminato per il segnale SIGKILL (Killed)"},
      {"kill -9 $$", "FFmpeg è terminato per il segnale SIGKILL (Killed)"},
      {"printf '\\377rotto\\n' >&2; exit 1", "FFmpeg: \xEF\xBF\xBDrotto"},
  };
  for (const auto& c : cases) {
    auto values = average_spectrum(fake(c.script), file("x.wav"), std::nullopt);
    ASSERT_FALSE(values) << c.script;
    EXPECT_EQ(values.error().full_text(), c.error) << c.script;
  }
  auto real = average_spectrum("ffmpeg", file("manca.wav"), std::nullopt);
  ASSERT_FALSE(real);
  EXPECT_EQ(real.error().full_text(),
            "FFmpeg: file:" + file("manca.wav") + ": No such file or directory");
}

TEST_F(SpectrumRun, FfmpegThatCannotStart) {
  const std::string not_runnable = file("non-eseguibile");
  std::ofstream(not_runnable) << "#!/bin/sh\n";
  const struct {
    std::string program;
    std::string error;
  } cases[] = {
      {file("manca/ffmpeg"), "Impossibile avviare FFmpeg: No such file or directory (os error 2)"},
      {"ffmpeg-che-non-esiste",
       "Impossibile avviare FFmpeg: No such file or directory (os error 2)"},
      {not_runnable, "Impossibile avviare FFmpeg: Permission denied (os error 13)"},
  };
  for (const auto& c : cases) {
    auto values = average_spectrum(c.program, file("x.wav"), std::nullopt);
    ASSERT_FALSE(values) << c.program;
    EXPECT_EQ(values.error().full_text(), c.error);
  }
}

}  // namespace
}  // namespace morfanto::native::spectrum
