// A file-size limit (a shell's `ulimit -f`) with SIGXFSZ at its default, as a shell leaves it:
// the driver, the tools and the programs they start see writes past the limit fail with "File too
// large", as on a full disk, instead of being killed halfway, and a replacing write leaves nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "driver_client.hpp"
#include "media_test_folder.hpp"

namespace morfanto::test {
namespace {

constexpr rlim_t kLimit = 20000;

// What the folder holds: a write that failed leaves neither its target nor a ".morfanto-…" file.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// SIGXFSZ at its default for the children started in this scope, whatever this process inherited.
class DefaultSigxfsz {
 public:
  DefaultSigxfsz() {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(SIGXFSZ, &fallback, &saved_);
  }
  ~DefaultSigxfsz() { ::sigaction(SIGXFSZ, &saved_, nullptr); }

 private:
  struct sigaction saved_ {};
};

TEST(FileSizeLimitAtItsDefault, DriverAndFfmpegFailWithFileTooLargeAndLeaveNoReplacementBehind) {
  TestFolder folder;
  const std::string picture = folder / "foto.png";
  const Finished made = run({"ffmpeg", "-hide_banner", "-v", "error", "-nostdin", "-y", "-f",
                             "lavfi", "-i", "testsrc2=size=640x480", "-frames:v", "1", picture});
  ASSERT_EQ(made.exit_status, 0) << made.err;
  ASSERT_GT(std::filesystem::file_size(picture), kLimit);
  const std::filesystem::path out = folder / "uscite";
  std::filesystem::create_directory(out);

  std::unique_ptr<DriverClient> driver;
  {
    const DefaultSigxfsz shell_like;
    driver = std::make_unique<DriverClient>();
  }
  const rlimit limit{kLimit, kLimit};
  ASSERT_EQ(::prlimit(driver->pid(), RLIMIT_FSIZE, &limit, nullptr), 0);

  const std::string image = (out / "grande.png").string();
  EXPECT_NE(
      error_of(driver->call("image_process",
                            {{"job", {{"input", picture}, {"output", image}, {"format", "png"}}}}))
          .find("File too large"),
      std::string::npos);
  EXPECT_EQ(names_in(out), std::vector<std::string>{});

  const std::string bytes = (out / "dati.bin").string();
  EXPECT_EQ(error_of(driver->wait(driver->start_raw("fs_write_bytes", std::string(100000, 'x'),
                                                    {{"x-path", bytes}}))),
            bytes + ": File too large (os error 27)");
  EXPECT_EQ(names_in(out), std::vector<std::string>{});

  // ffmpeg inherits the limit: it reports the failed write instead of dying of SIGXFSZ.
  const std::string sound = (out / "suono.wav").string();
  const std::string error = error_of(driver->call(
      "ffmpeg_run",
      {{"id", "limite"},
       {"args", concat(ffmpeg_prefix(), {"-f", "lavfi", "-i", "sine=duration=10", sound})},
       {"onProgress", "canale"}}));
  EXPECT_TRUE(error.ends_with(": File too large")) << error;

  // Still there to answer.
  EXPECT_EQ(error_of(driver->call("fs_exists", {{"path", picture}})), "");
  EXPECT_EQ(driver->finish(), 0);
}

TEST(FileSizeLimitAtItsDefault, SpeechPastTheLimitFailsWithFileTooLargeAndLeavesNothing) {
  TestFolder folder;
  const std::string text = folder / "testo.txt";
  std::ofstream(text) << "Questa frase, detta per intero, non entra nel limite.";
  const std::filesystem::path out = folder / "uscite";
  std::filesystem::create_directory(out);
  const std::string sound = (out / "voce.wav").string();

  Finished spoken;
  {
    const DefaultSigxfsz shell_like;
    spoken = run({"prlimit", "--fsize=" + std::to_string(kLimit), bin_dir() + "/morfanto-say", "-o",
                  sound, "-f", text});
  }
  EXPECT_EQ(spoken.exit_status, 1) << spoken.err;
  EXPECT_NE(spoken.err.find("File too large"), std::string::npos) << spoken.err;
  EXPECT_EQ(names_in(out), std::vector<std::string>{});
}

}  // namespace
}  // namespace morfanto::test
