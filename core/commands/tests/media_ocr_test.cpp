// ocr through a copy of the driver that has a stand-in morfanto-ocr beside it: the stand-in
// prints the arguments it was given, so the mapping of the languages can be seen.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "driver_client.hpp"
#include "media_test_folder.hpp"

namespace morfanto::test {
namespace {

namespace fs = std::filesystem;

class MediaOcr : public ::testing::Test {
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
    driver_ = std::make_unique<DriverClient>(std::vector<std::string>{},
                                             (folder_.path() / "morfanto-driver").string());
  }

  Json ocr(const std::string& path, const Json& languages) {
    return driver_->call("ocr", {{"path", path}, {"languages", languages}});
  }

  TestFolder folder_;
  std::unique_ptr<DriverClient> driver_;
};

TEST_F(MediaOcr, PassesThePathAndTheMappedTags) {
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

TEST_F(MediaOcr, TheToolsErrorLineIsTheError) {
  EXPECT_EQ(error_of(ocr("rotta.png", {"ita"})), "Impossibile leggere l'immagine");
}

}  // namespace
}  // namespace morfanto::test
