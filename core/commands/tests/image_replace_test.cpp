// image_process and hald_identity through the real dispatcher replace an existing file as the
// file commands do: the file keeps its mode, a symbolic link stays and its file gets the picture,
// the longest name a folder takes works, and no new file stays beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "driver_client.hpp"
#include "imaging/decode.hpp"
#include "media_test_folder.hpp"
#include "scratch_folder.hpp"

namespace morfanto::test {
namespace {

namespace fs = std::filesystem;

struct ImageWriter {
  std::string name;
  std::string extension;
  std::uint32_t width;  // of the picture written
  std::function<Json(DriverClient&, const std::string& input, const std::string& output)> write;
};

// image_process converting the input to `format`.
ImageWriter image_job(const std::string& format) {
  return {"image_process " + format, format, 64,
          [format](DriverClient& d, const std::string& in, const std::string& out) {
            return d.call("image_process",
                          {{"job", {{"input", in}, {"output", out}, {"format", format}}}});
          }};
}

const std::vector<ImageWriter> image_writers = {
    image_job("png"),
    image_job("webp"),
    image_job("bmp"),
    {"hald_identity", "png", 512,
     [](DriverClient& d, const std::string&, const std::string& out) {
       return d.call("hald_identity", {{"path", out}});
     }},
};

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ImageReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto made = run({"ffmpeg", "-hide_banner", "-v", "error", "-nostdin", "-y", "-f", "lavfi",
                           "-i", "testsrc2=size=64x48", "-frames:v", "1", input_});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    fs::create_directory(folder_ / "out");
  }

  // The picture at `path` as the writer writes it.
  void expect_written(const ImageWriter& writer, const std::string& path) {
    auto image = native::imaging::decode_with_metadata(path);
    ASSERT_TRUE(image) << image.error().full_text();
    EXPECT_EQ(image->image.width, writer.width);
  }

  TestFolder folder_;
  const std::string input_ = folder_ / "foto.png";
  const std::string out_ = folder_ / "out";
};

TEST_F(ImageReplace, AnExistingFileKeepsItsModeAndANewOneFollowsTheUmask) {
  const mode_t saved_mask = ::umask(027);
  DriverClient driver;
  ::umask(saved_mask);
  for (const ImageWriter& writer : image_writers) {
    for (const mode_t mode : {0600, 0604}) {
      SCOPED_TRACE(writer.name + " over mode " + std::to_string(mode));
      const std::string path = out_ + "/vecchia." + writer.extension;
      std::ofstream(path) << "vecchio";
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);
      EXPECT_EQ(error_of(writer.write(driver, input_, path)), "");
      expect_written(writer, path);
      EXPECT_EQ(mode_of(path), mode);
      fs::remove(path);
    }
    SCOPED_TRACE(writer.name + " to a new file");
    const std::string fresh = out_ + "/nuova." + writer.extension;
    EXPECT_EQ(error_of(writer.write(driver, input_, fresh)), "");
    EXPECT_EQ(mode_of(fresh), 0640u);
    EXPECT_EQ(names_in(out_), std::vector<std::string>{"nuova." + writer.extension});
    fs::remove(fresh);
  }
}

TEST_F(ImageReplace, ASymbolicLinkStaysAndItsFileGetsThePicture) {
  DriverClient driver;
  for (const ImageWriter& writer : image_writers) {
    SCOPED_TRACE(writer.name);
    const std::string target = out_ + "/vera." + writer.extension;
    const std::string link = folder_ / ("collegamento." + writer.extension);
    std::ofstream(target) << "vecchio";
    fs::create_symlink("out/vera." + writer.extension, link);
    EXPECT_EQ(error_of(writer.write(driver, input_, link)), "");
    EXPECT_TRUE(fs::is_symlink(link));
    expect_written(writer, target);
    EXPECT_EQ(names_in(out_), std::vector<std::string>{"vera." + writer.extension});
    fs::remove(link);
    fs::remove(target);
  }
}

// 255 bytes, the most a file name may have: the new file beside it has a short name of its own.
TEST_F(ImageReplace, TheLongestFileNameIsWrittenAndReplaced) {
  DriverClient driver;
  for (const ImageWriter& writer : image_writers) {
    SCOPED_TRACE(writer.name);
    const std::string name =
        std::string(254 - writer.extension.size(), 'x') + "." + writer.extension;
    ASSERT_EQ(name.size(), 255u);
    const std::string path = out_ + "/" + name;
    EXPECT_EQ(error_of(writer.write(driver, input_, path)), "");
    expect_written(writer, path);
    EXPECT_EQ(error_of(writer.write(driver, input_, path)), "");
    expect_written(writer, path);
    EXPECT_EQ(names_in(out_), std::vector<std::string>{name});
    fs::remove(path);
  }
}

// The system's refusals name the file, as the file commands do: writes past a file size limit
// (each fails as on a full disk, without mounting one), a device (through a link that gives it an
// extension), a folder under a regular file. The picture never lands and no new file stays
// beside it.
TEST_F(ImageReplace, SystemErrorsNameTheFile) {
  // Past the limit a write fails with EFBIG once SIGXFSZ is ignored, which the driver inherits.
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &saved);
  DriverClient driver;
  ::sigaction(SIGXFSZ, &saved, nullptr);
  const rlimit small{256, 256};
  ASSERT_EQ(::prlimit(driver.pid(), RLIMIT_FSIZE, &small, nullptr), 0);
  std::ofstream(folder_ / "file") << "non una cartella";

  const std::string hald = "Impossibile salvare l'immagine HALD: ";
  for (const ImageWriter& writer : image_writers) {
    const bool is_hald = writer.name == "hald_identity";
    const std::string opening = is_hald                              ? hald
                                : writer.name == "image_process png" ? "Impossibile scrivere "
                                                                     : "";
    const std::string device = folder_ / ("pieno." + writer.extension);
    if (!fs::is_symlink(device)) fs::create_symlink("/dev/full", device);
    const struct {
      std::string path;
      std::string system;
      std::string before;  // what comes before the path
    } cases[] = {
        {out_ + "/grande." + writer.extension, std::strerror(EFBIG) + std::string(" (os error 27)"),
         is_hald ? hald : ""},
        {device, "non è un file regolare", opening},
        {folder_ / ("file/sotto." + writer.extension),
         std::strerror(ENOTDIR) + std::string(" (os error 20)"), ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(writer.name + " to " + c.path);
      EXPECT_EQ(error_of(writer.write(driver, input_, c.path)),
                c.before + c.path + ": " + c.system);
    }
    EXPECT_EQ(names_in(out_), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace morfanto::test
