// The ocr command with the real morfanto-ocr beside the driver.
#include <gtest/gtest.h>

#include <cstdlib>

#include "driver_client.hpp"
#include "media_test_folder.hpp"

namespace morfanto::test {
namespace {

TEST(OcrCommand, RecognisesTheTextOfARealImage) {
  TestFolder folder;
  const std::string image = folder / "cartello.png";
  // Draws the phrase in black on white with a fixed font file, using ImageMagick's convert, so the
  // real OCR tool has known text to read.
  const std::string draw =
      "convert -size 1100x180 xc:white -fill black -pointsize 64 -font "
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -annotate +30+115 "
      "'Benvenuti a Morfanto' '" +
      image + "'";
  ASSERT_EQ(std::system(draw.c_str()), 0);

  DriverClient driver;
  const Json answer = driver.call("ocr", {{"path", image}, {"languages", {"it-IT"}}});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  // The recognised text is expected with one trailing newline.
  EXPECT_EQ(answer["ok"], "Benvenuti a Morfanto\n");

  // A missing image must give a non-empty error, even with an empty language list.
  const Json missing = driver.call("ocr", {{"path", folder / "nessuna.png"}, {"languages", {}}});
  EXPECT_FALSE(error_of(missing).empty()) << missing.dump();
}

}  // namespace
}  // namespace morfanto::test
