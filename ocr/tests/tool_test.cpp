// The built morfanto-ocr, run as a child process on images drawn at test time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "fixtures.hpp"

namespace morfanto::ocr::testing {
namespace {

// Each test gets its own ScratchFolder: page draws input images into it, and ocr runs the built
// tool as a child process on them, so tests share no files.
class Tool : public ::testing::Test {
 protected:
  // A white page with one text at each (x, baseline) position.
  std::string page(const std::string& name, const std::string& size,
                   const std::vector<std::pair<std::string, std::string>>& texts,
                   const std::string& background = "xc:white") {
    // Each (position, text) pair adds its own -annotate option after the common font, size and
    // colour options, and the output path is pushed last, after every annotation.
    std::vector<std::string> args{"-size",      size, background, "-font", sans_font(),
                                  "-pointsize", "44", "-fill",    "black"};
    for (const auto& [position, text] : texts)
      args.insert(args.end(), {"-annotate", position, text});
    args.push_back(scratch.file(name));
    convert(args);
    return scratch.file(name);
  }

  // The tool's path becomes argv[0], followed by the test's arguments unchanged; the environment
  // entries are passed to run alongside.
  Finished ocr(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}) {
    std::vector<std::string> argv{tool_path()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv, environment);
  }

  ScratchFolder scratch;
};

// A failure must look the same in every case: status 1, nothing on standard output, and on
// standard error exactly the given message followed by one newline.
void expect_failure(const Finished& finished, const std::string& message) {
  EXPECT_EQ(finished.exit_status, 1);
  EXPECT_EQ(finished.out, "");
  EXPECT_EQ(finished.err, message + "\n");
}

TEST_F(Tool, WithoutArgumentsPrintsTheUsage) {
  expect_failure(ocr({}), "Uso: morfanto-ocr <immagine> [lingue]");
}

// A job reads many images: the one line names the image and the cause.
TEST_F(Tool, FileThatCannotBeOpened) {
  // Every opening failure is this prefix, then the path as given, then the cause, so a job reading
  // many images can tell which one failed.
  const std::string opening = "Impossibile aprire l'immagine ";
  expect_failure(
      ocr({scratch.file("missing.png")}),
      opening + scratch.file("missing.png") + ": No such file or directory (os error 2)");
  // A folder is rejected even when a language argument follows it.
  expect_failure(ocr({scratch.path(), "it-IT"}),
                 opening + scratch.path() + ": è una cartella, non un file");
  // A FIFO would keep a reader that opened it waiting for a writer.
  ASSERT_EQ(::mkfifo(scratch.file("fifo.png").c_str(), 0600), 0);
  expect_failure(ocr({scratch.file("fifo.png")}),
                 opening + scratch.file("fifo.png") + ": non è un file regolare");
}

TEST_F(Tool, FileThatIsNoImage) {
  const std::string reading = "Impossibile leggere l'immagine ";
  const std::string cut = page("cut.png", "300x100", {{"+10+60", "Taglio"}});
  // Halving the size of a valid PNG cuts its data, so decoding fails partway instead of at the
  // signature.
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
  std::ofstream(scratch.file("notes.png")) << "not an image\n";
  std::ofstream(scratch.file("empty.jpg")).close();
  std::ofstream(scratch.file("notes.xyz")) << "not an image\n";
  // Each case gives the file and the start of its expected reason; only the start is checked, so
  // any detail the decoder adds after it is free.
  const std::pair<std::string, std::string> cases[] = {
      {cut, ": Format error decoding PNG: "},
      {scratch.file("notes.png"), ": Format error decoding PNG: "},
      {scratch.file("empty.jpg"), ": Format error decoding JPEG: "},
      {scratch.file("notes.xyz"), ": The image format could not be determined"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    const Finished finished = ocr({path});
    EXPECT_EQ(finished.exit_status, 1);
    EXPECT_EQ(finished.out, "");
    EXPECT_TRUE(finished.err.starts_with(reading + path + reason)) << finished.err;
    // The first newline being the last character means the message is exactly one line.
    EXPECT_EQ(finished.err.find('\n'), finished.err.size() - 1) << finished.err;
  }
}

TEST_F(Tool, RecognitionFailureIsOneLineWithoutLibraryMessages) {
  const std::string image = page("line.png", "900x150", {{"+30+100", "Nothing to read"}});
  // No language models where Tesseract is told to look.
  const Finished finished = ocr({image}, {"TESSDATA_PREFIX=" + scratch.path()});
  EXPECT_EQ(finished.exit_status, 1);
  EXPECT_EQ(finished.out, "");
  // rfind with position 0 only matches at the start, so this checks the message begins with the
  // prefix.
  EXPECT_EQ(finished.err.rfind("Riconoscimento non riuscito: ", 0), 0u) << finished.err;
  EXPECT_EQ(finished.err.find('\n'), finished.err.size() - 1) << finished.err;
}

TEST_F(Tool, RecognisesAnItalianSentence) {
  const std::string image =
      page("frase.png", "1300x180", {{"+30+110", "La città è più bella di sera, perché"}});
  const Finished finished = ocr({image, "it-IT"});
  EXPECT_EQ(finished.exit_status, 0) << finished.err;
  EXPECT_EQ(finished.out, "La città è più bella di sera, perché\n");
  EXPECT_EQ(finished.err, "");
}

TEST_F(Tool, ReadsColumnsAsLinesWithTwoBlanks) {
  const std::string image = page("tabella.png", "1600x420",
                                 {{"+40+100", "Nome del prodotto"},
                                  {"+1000+100", "Prezzo totale"},
                                  {"+40+260", "Mele rosse"},
                                  {"+1000+260", "tre euro"}});
  const Finished finished = ocr({image});
  EXPECT_EQ(finished.exit_status, 0) << finished.err;
  // Fragments on the same baseline form one line, joined by two blanks, and the rows come out top
  // to bottom.
  EXPECT_EQ(finished.out, "Nome del prodotto  Prezzo totale\nMele rosse  tre euro\n");
}

TEST_F(Tool, ImageWithoutTextPrintsOneNewline) {
  const std::string image = page("vuota.png", "800x600", {});
  const Finished finished = ocr({image});
  EXPECT_EQ(finished.exit_status, 0) << finished.err;
  // With nothing recognised the output is still one newline, never empty.
  EXPECT_EQ(finished.out, "\n");
}

TEST_F(Tool, WithoutAKnownLanguageRecognisesEnglish) {
  const std::string image = page("english.png", "1100x160", {{"+30+100", "The quick brown fox"}});
  // An empty list, a list of empty entries and only unknown codes all fall back to English.
  for (const std::string languages : {"", ",,", "xx-YY,zz"}) {
    const Finished finished = ocr({image, languages});
    EXPECT_EQ(finished.exit_status, 0) << "languages '" << languages << "': " << finished.err;
    EXPECT_EQ(finished.out, "The quick brown fox\n") << "languages '" << languages << "'";
  }
}

TEST_F(Tool, ReadsTextOnATransparentBackground) {
  // xc:none draws the text on a fully transparent background.
  const std::string image =
      page("trasparente.png", "1000x160", {{"+30+100", "Testo senza sfondo"}}, "xc:none");
  const Finished finished = ocr({image, "it-IT"});
  EXPECT_EQ(finished.exit_status, 0) << finished.err;
  EXPECT_EQ(finished.out, "Testo senza sfondo\n");
}

TEST_F(Tool, TurnsAPhotoUprightByItsOrientationTag) {
  // A photo-like picture (uneven light, grain, soft focus) stored turned a quarter left; the tag
  // says to turn it a quarter right to view it.
  const std::string upright = scratch.file("upright.png");
  // Gradient, grain and blur make the page less clean than the drawn pages above; two text lines
  // check the reading order after the turn.
  convert({"-size",     "1200x500",  "gradient:#e8e0d0-#b0a898",
           "-seed",     "7",         "-attenuate",
           "0.4",       "+noise",    "Gaussian",
           "-font",     sans_font(), "-pointsize",
           "56",        "-fill",     "#202020",
           "-annotate", "+60+200",   "Biglietto del treno",
           "-annotate", "+60+320",   "Partenza alle nove",
           "-blur",     "0x0.8",     upright});
  const std::string photo = scratch.file("foto.jpg");
  convert({upright, "-rotate", "-90", "-quality", "90", photo});
  add_exif_orientation(photo, 6);
  const Finished finished = ocr({photo, "it-IT"});
  EXPECT_EQ(finished.exit_status, 0) << finished.err;
  EXPECT_EQ(finished.out, "Biglietto del treno\nPartenza alle nove\n");
}

}  // namespace
}  // namespace morfanto::ocr::testing
