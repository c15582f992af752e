// The command line: the image path and the recognition languages.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morfanto::ocr {

struct Request {
  std::string image_path;
  // Language tags such as "it-IT", in the order given.
  std::vector<std::string> languages;
};

// Reads the arguments after the program name; none when the image path is missing. The languages
// are the second argument split at "," without its empty pieces (no trimming), else "it-IT" and
// "en-US". Arguments after the second are ignored.
std::optional<Request> parse_arguments(const std::vector<std::string>& arguments);

}  // namespace morfanto::ocr
