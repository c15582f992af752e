// Text recognition of one page image into fragments, in the order the recogniser found them.
#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"
#include "fragment.hpp"
#include "pix.hpp"

namespace morfanto::ocr {

// Recognises the text of an 8-bit grey or RGB image with Tesseract, `languages` being Tesseract
// codes joined with "+". The error's message describes what failed.
Result<std::vector<Fragment>> recognise_fragments(Pix* page, const std::string& languages);

}  // namespace morfanto::ocr
