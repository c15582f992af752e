// Turns the recogniser's text lines into fragments: a line is cut where the gap between two
// neighbouring words is wider than twice the line's height, so that columns of a table or a
// layout come out as separate fragments while the words of one phrase stay together.
#pragma once

#include <string>
#include <vector>

#include "fragment.hpp"

namespace morfanto::ocr {

// A rectangle in pixels, origin at the top-left corner; right and bottom are exclusive.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct RecognisedWord {
  PixelBox box;
  std::string text;
  double confidence = 0;  // 0 to 1
};

struct RecognisedLine {
  PixelBox box;
  std::vector<RecognisedWord> words;  // in reading order
};

// The box in coordinates normalised to an image of the given size, origin at the bottom-left.
Box normalised_box(const PixelBox& box, int image_width, int image_height);

// The line's fragments, left to right: words joined with one blank, boxes united, confidence the
// mean of the words'. Words without text are left out.
std::vector<Fragment> line_fragments(const RecognisedLine& line, int image_width, int image_height);

}  // namespace morfanto::ocr
