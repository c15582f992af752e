/*
 * Turns the arguments after the program name into a Request: the first is the image path and the
 * second a comma-separated list of language tags. Without a second argument the defaults are
 * "it-IT" then "en-US".
 */
#include "arguments.hpp"

namespace morfanto::ocr {

namespace {

std::vector<std::string> split_tags(const std::string& text) {
  std::vector<std::string> tags;
  std::size_t start = 0;
  // Using <= lets the text after the last comma be read: "it,,en," traces to "it" then "en", with
  // empty pieces dropped. An empty second argument yields no tags at all, not the defaults.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) tags.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return tags;
}

}  // namespace

std::optional<Request> parse_arguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  Request request;
  request.image_path = arguments[0];
  if (arguments.size() >= 2) {
    request.languages = split_tags(arguments[1]);
  } else {
    request.languages = {"it-IT", "en-US"};
  }
  return request;
}

}  // namespace morfanto::ocr
