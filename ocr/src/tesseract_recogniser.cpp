#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/quiet_stderr.hpp"
#include "line_fragments.hpp"
#include "recogniser.hpp"

namespace morfanto::ocr {

namespace {

PixelBox box_at(const tesseract::ResultIterator& it, tesseract::PageIteratorLevel level) {
  PixelBox box;
  it.BoundingBox(level, &box.left, &box.top, &box.right, &box.bottom);
  return box;
}

// The recognised words grouped by the text line they belong to.
std::vector<RecognisedLine> recognised_lines(tesseract::TessBaseAPI& api) {
  std::vector<RecognisedLine> lines;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it || it->Empty(tesseract::RIL_WORD)) return lines;
  do {
    if (lines.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
      lines.push_back({box_at(*it, tesseract::RIL_TEXTLINE), {}});
    }
    std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
    lines.back().words.push_back({box_at(*it, tesseract::RIL_WORD), text ? text.get() : "",
                                  it->Confidence(tesseract::RIL_WORD) / 100.0});
  } while (it->Next(tesseract::RIL_WORD));
  return lines;
}

}  // namespace

Result<std::vector<Fragment>> recognise_fragments(Pix* page, const std::string& languages) {
  // Tesseract and Leptonica report progress and problems on standard error; the tool's only line
  // there is its own failure message.
  QuietStderr quiet;
  tesseract::TessBaseAPI api;
  api.SetVariable("debug_file", "/dev/null");
  if (api.Init(nullptr, languages.c_str(), tesseract::OEM_DEFAULT) != 0) {
    return Error("modelli di lingua non disponibili (" + languages + ")");
  }
  // The library's default reads the page as one block; automatic layout finds blocks and columns,
  // as the tesseract command does.
  api.SetPageSegMode(tesseract::PSM_AUTO);
  api.SetImage(page);
  if (api.Recognize(nullptr) != 0) {
    return Error("il motore di riconoscimento non ha potuto leggere l'immagine");
  }
  const int width = pixGetWidth(page);
  const int height = pixGetHeight(page);
  std::vector<Fragment> fragments;
  for (const RecognisedLine& line : recognised_lines(api)) {
    for (Fragment& fragment : line_fragments(line, width, height)) {
      fragments.push_back(std::move(fragment));
    }
  }
  return fragments;
}

}  // namespace morfanto::ocr
