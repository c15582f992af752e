// morfanto-ocr: prints the text of one image in reading order.
//   morfanto-ocr <image> [languages]
// Languages are comma-separated tags (default "it-IT,en-US"). On failure, one line on standard
// error and exit status 1.
#include <allheaders.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "arguments.hpp"
#include "common/file_size_limit.hpp"
#include "languages.hpp"
#include "page_source.hpp"
#include "reading_order.hpp"
#include "recogniser.hpp"
#include "single_thread.hpp"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fputs((message + "\n").c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

// A message meant for one line: line breaks in a library's text become blanks.
std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morfanto::ocr;
  morfanto::fail_writes_past_file_size_limit();
  run_single_threaded(argv);
  setMsgSeverity(L_SEVERITY_NONE);

  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto request = parse_arguments(arguments);
  if (!request) fail("Uso: morfanto-ocr <immagine> [lingue]");

  auto loaded = load_page(request->image_path);
  if (const auto* failure = std::get_if<LoadFailure>(&loaded)) {
    // A job reads many images: the line names the one that failed, and why.
    const bool opening = failure->kind == LoadFailure::Kind::CannotOpen;
    fail(one_line((opening ? "Impossibile aprire l'immagine " : "Impossibile leggere l'immagine ") +
                  request->image_path + ": " + failure->reason));
  }
  const PixPtr page = std::move(std::get<PixPtr>(loaded));

  auto fragments = recognise_fragments(page.get(), tesseract_languages(request->languages));
  if (!fragments) fail(one_line("Riconoscimento non riuscito: " + fragments.error().full_text()));

  const std::string text =
      output_text(group_into_lines(in_reading_order(std::move(fragments).value())));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
