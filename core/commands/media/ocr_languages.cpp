/*
 * Turns the interface's three-letter language codes into the tags the recognition tool takes, then
 * joins them with commas; codes it does not know pass through unchanged.
 */
#include "ocr_languages.hpp"

#include <string_view>

namespace morfanto::commands::media {
namespace {

std::string_view tag_for(std::string_view code) {
  if (code == "ita") return "it-IT";
  if (code == "eng") return "en-US";
  if (code == "fra") return "fr-FR";
  if (code == "deu") return "de-DE";
  if (code == "spa") return "es-ES";
  return code;
}

}  // namespace

std::string ocr_language_tags(const std::vector<std::string>& codes) {
  std::string tags;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // A comma goes before every tag but the first: {"ita", "xyz"} gives "it-IT,xyz".
    if (i > 0) tags += ',';
    tags += tag_for(codes[i]);
  }
  return tags;
}

}  // namespace morfanto::commands::media
