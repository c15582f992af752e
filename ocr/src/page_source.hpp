// Loads the image file to recognise: upright by its recorded orientation, in 8-bit grey or RGB,
// at most kLongestSide pixels on its longer side.
#pragma once

#include <string>
#include <variant>

#include "pix.hpp"

namespace morfanto::ocr {

struct LoadFailure {
  enum class Kind {
    CannotOpen,  // no readable file at the path
    CannotRead,  // a file, but no image could be decoded from it
  };
  Kind kind;
  std::string reason;  // the system's error text, or the decoder's
};

std::variant<PixPtr, LoadFailure> load_page(const std::string& path);

}  // namespace morfanto::ocr
