// The language codes of the interface turned into the tags that the text-recognition tool takes.
#pragma once

#include <string>
#include <vector>

namespace morfanto::commands::media {

// "ita", "eng", "fra", "deu", "spa" become "it-IT", "en-US", "fr-FR", "de-DE", "es-ES" (exact,
// case-sensitive); anything else stays as it is. Joined with "," in order; duplicates kept.
std::string ocr_language_tags(const std::vector<std::string>& codes);

}  // namespace morfanto::commands::media
