// A piece of recognised text with its place on the page.
#pragma once

#include <string>

namespace morfanto::ocr {

// A box in coordinates normalised to the image: 0 to 1 on both axes, origin at the bottom-left
// corner, y growing upwards.
struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double mid_y() const { return y + height / 2; }
  double min_x() const { return x; }
};

struct Fragment {
  Box box;
  std::string text;
  // The recogniser's confidence in the text, 0 to 1.
  double confidence = 0;
};

}  // namespace morfanto::ocr
