/*
 * Groups a recognised line's words into fragments. Blank words are skipped, and a word starts a
 * new fragment when its left edge lies more than twice the line's pixel height beyond the previous
 * kept word's right edge; otherwise it is joined with one blank. Each group's pixel box is then
 * flipped into normalised bottom-left coordinates and given the mean confidence of its words.
 */
#include "line_fragments.hpp"

#include <algorithm>

namespace morfanto::ocr {

namespace {

bool is_blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

PixelBox united(const PixelBox& a, const PixelBox& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// One fragment being built: its united box, joined text, and the confidence sum and word count
// used for the mean.
struct Gathering {
  PixelBox box;
  std::string text;
  double confidence_sum = 0;
  int words = 0;
};

}  // namespace

Box normalised_box(const PixelBox& box, int image_width, int image_height) {
  const double w = image_width;
  const double h = image_height;
  // The y origin flips to the bottom: with h = 1000, top 100 and bottom 130 give y = 0.87 and
  // height 0.03.
  return {box.left / w, (h - box.bottom) / h, (box.right - box.left) / w,
          (box.bottom - box.top) / h};
}

std::vector<Fragment> line_fragments(const RecognisedLine& line, int image_width,
                                     int image_height) {
  // For a line with top 100 and bottom 130 the limit is 60: a gap of 61 pixels starts a new
  // fragment, while exactly 60 still joins.
  const int widest_gap = 2 * (line.box.bottom - line.box.top);
  std::vector<Gathering> pieces;
  // This is read only once a piece exists, and blank words never update it, so gaps are measured
  // from the last kept word.
  int previous_right = 0;
  for (const RecognisedWord& word : line.words) {
    if (is_blank(word.text)) continue;
    if (pieces.empty() || word.box.left - previous_right > widest_gap) {
      pieces.push_back({word.box, word.text, word.confidence, 1});
    } else {
      Gathering& piece = pieces.back();
      piece.box = united(piece.box, word.box);
      piece.text += ' ';
      piece.text += word.text;
      piece.confidence_sum += word.confidence;
      ++piece.words;
    }
    previous_right = word.box.right;
  }
  std::vector<Fragment> fragments;
  fragments.reserve(pieces.size());
  for (const Gathering& piece : pieces) {
    fragments.push_back({normalised_box(piece.box, image_width, image_height), piece.text,
                         piece.confidence_sum / piece.words});
  }
  return fragments;
}

}  // namespace morfanto::ocr
