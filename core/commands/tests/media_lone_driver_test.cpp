// A copy of the driver in a folder of its own, with a stand-in morfanto-ocr beside it and no
// morfanto-say. The stand-in prints the arguments it was given, so the mapping of the languages
// can be seen.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "driver_client.hpp"
#include "media_test_folder.hpp"

namespace morfanto::test {
namespace {

namespace fs = std::filesystem;

class MediaLoneDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(bin_dir()) / "morfanto-driver", folder_.path() / "morfanto-driver");
    // One process (printf and echo are built in): a forked child would outlive a kill.
    const fs::path tool = folder_.path() / "morfanto-ocr";
    std::ofstream(tool) << "#!/bin/sh\n"
                           "if [ \"$1\" = rotta.png ]; then\n"
                           "  echo \"Impossibile leggere l'immagine\" >&2\n"
                           "  exit 1\n"
                           "fi\n"
                           "printf '%s|' \"$#\" \"$@\"\n"
                           "printf '\\n  riga con spazi  \\n\\n'\n";
    fs::permissions(tool, fs::perms::owner_all, fs::perm_options::add);
    fs::create_directory(folder_.path() / "tmp");
    driver_ = std::make_unique<DriverClient>(
        std::vector<std::string>{"TMPDIR=" + (folder_.path() / "tmp").string()},
        (folder_.path() / "morfanto-driver").string());
  }

  Json ocr(const std::string& path, const Json& languages) {
    return driver_->call("ocr", {{"path", path}, {"languages", languages}});
  }

  TestFolder folder_;
  std::unique_ptr<DriverClient> driver_;
};

TEST_F(MediaLoneDriver, PassesThePathAndTheMappedTags) {
  const struct {
    Json languages;
    std::string second_argument;
  } cases[] = {
      {{"ita", "eng"}, "it-IT,en-US"},
      {{"fra", "deu", "spa"}, "fr-FR,de-DE,es-ES"},
      {{"ITA", "por"}, "ITA,por"},
      {Json::array(), ""},
  };
  for (const auto& c : cases) {
    const Json answer = ocr("/immagini/pagina 1.png", c.languages);
    ASSERT_EQ(error_of(answer), "") << c.languages.dump();
    // The output is the value as it came, blanks and empty lines included.
    EXPECT_EQ(answer["ok"],
              "2|/immagini/pagina 1.png|" + c.second_argument + "|\n  riga con spazi  \n\n");
  }
}

TEST_F(MediaLoneDriver, TheToolsErrorLineIsTheError) {
  EXPECT_EQ(error_of(ocr("rotta.png", {"ita"})), "Impossibile leggere l'immagine");
}

// Without the speech tool (it is not on the search path either), both speech commands fail with
// the system's error and tts leaves no folder behind.
TEST_F(MediaLoneDriver, SpeechWithoutTheToolFails) {
  const std::string missing = "No such file or directory (os error 2)";
  EXPECT_EQ(error_of(driver_->call("voices", Json::object())), missing);
  EXPECT_EQ(error_of(driver_->call("tts", {{"id", "t"},
                                           {"text", "Ciao"},
                                           {"voice", nullptr},
                                           {"rate", 1},
                                           {"output", folder_ / "voce.aiff"}})),
            "Impossibile avviare morfanto-say: " + missing);
  EXPECT_TRUE(fs::is_empty(folder_.path() / "tmp"));
}

}  // namespace
}  // namespace morfanto::test
