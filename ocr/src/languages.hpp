// Language tags to the language codes of the Tesseract recogniser.
#pragma once

#include <string>
#include <vector>

namespace morfanto::ocr {

// The Tesseract codes of the tags' primary subtags, in order, each once, joined with "+"; tags of
// languages without a model here are skipped. With none left the answer is "eng": Tesseract
// started without a language fails while recognising.
std::string tesseract_languages(const std::vector<std::string>& tags);

}  // namespace morfanto::ocr
