/*
 * Maps language tags to Tesseract codes through a six-entry table keyed by the lower-cased primary
 * subtag, keeping first-seen order, skipping unknown and repeated codes, and joining with "+". For
 * example {"EN-us", "it", "en-GB", "xx"} gives "eng", "ita", a repeat of "eng", and nothing, so
 * "eng+ita". With no known tag the result is "eng".
 */
#include "languages.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "common/ascii.hpp"

namespace morfanto::ocr {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kCodes{{
    {"it", "ita"},
    {"en", "eng"},
    {"fr", "fra"},
    {"de", "deu"},
    {"es", "spa"},
    {"pt", "por"},
}};

// The part before the first "-", lower-cased: tags are case-insensitive.
std::string primary_subtag(const std::string& tag) {
  // A tag without "-" makes find return npos, so the whole tag is taken.
  return ascii_lowercase(tag.substr(0, tag.find('-')));
}

}  // namespace

std::string tesseract_languages(const std::vector<std::string>& tags) {
  std::vector<std::string_view> codes;
  for (const std::string& tag : tags) {
    const std::string primary = primary_subtag(tag);
    const auto known = std::find_if(kCodes.begin(), kCodes.end(),
                                    [&](const auto& entry) { return entry.first == primary; });
    if (known == kCodes.end()) continue;
    // A linear search suffices, since the list holds at most six codes.
    if (std::find(codes.begin(), codes.end(), known->second) != codes.end()) continue;
    codes.push_back(known->second);
  }
  if (codes.empty()) return "eng";
  std::string joined;
  for (std::string_view code : codes) {
    if (!joined.empty()) joined += '+';
    joined += code;
  }
  return joined;
}

}  // namespace morfanto::ocr
