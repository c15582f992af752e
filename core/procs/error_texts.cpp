#include "error_texts.hpp"

#include <locale.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <unordered_set>

namespace morfanto::procs {
namespace {

// The window takes the user's locale at start; the texts that programs print are the C locale's.
locale_t c_locale() {
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  return c != locale_t{} ? c : LC_GLOBAL_LOCALE;
}

std::string english_text(int error_number) { return ::strerror_l(error_number, c_locale()); }

constexpr std::array kSpecificCauses = {ENOSPC, EDQUOT,  EFBIG,  EROFS,        EACCES, EIO,
                                        ENOENT, ENOTDIR, EISDIR, ENAMETOOLONG, ENOMEM};

// libavutil's own error texts (av_strerror), which ffmpeg prints beside the system's.
constexpr std::array<std::string_view, 27> kLibraryTexts = {
    "Bitstream filter not found",
    "Internal bug, should not have happened",
    "Buffer too small",
    "Decoder not found",
    "Demuxer not found",
    "Encoder not found",
    "End of file",
    "Immediate exit requested",
    "Generic error in an external library",
    "Filter not found",
    "Input changed",
    "Invalid data found when processing input",
    "Muxer not found",
    "Option not found",
    "Output changed",
    "Not yet implemented in FFmpeg, patches welcome",
    "Protocol not found",
    "Stream not found",
    "Unknown error occurred",
    "Experimental feature",
    "Input and output changed",
    "Server returned 400 Bad Request",
    "Server returned 401 Unauthorized (authorization failed)",
    "Server returned 403 Forbidden (access denied)",
    "Server returned 404 Not Found",
    "Server returned 4XX Client Error, but not one of 40{0,1,3,4}",
    "Server returned 5XX Server Error reply",
};

bool is_whole_number(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The texts of codes that have none of their own: "Error number -N occurred" from libavutil,
// "Unknown error N" from the system.
bool is_numbered_error(std::string_view text) {
  constexpr std::string_view library_head = "Error number ", library_end = " occurred";
  constexpr std::string_view system_head = "Unknown error ";
  if (text.starts_with(library_head) && text.ends_with(library_end))
    return is_whole_number(
        text.substr(library_head.size(), text.size() - library_head.size() - library_end.size()));
  return text.starts_with(system_head) && is_whole_number(text.substr(system_head.size()));
}

const std::unordered_set<std::string>& error_texts() {
  static const std::unordered_set<std::string> texts = [] {
    std::unordered_set<std::string> all;
    for (const std::string_view text : kLibraryTexts) all.emplace(text);
    // Every error number the system knows: strerror_l names the unknown ones "Unknown error N".
    for (int e = 1; e < 256; ++e) {
      std::string text = english_text(e);
      if (!is_numbered_error(text)) all.insert(std::move(text));
    }
    return all;
  }();
  return texts;
}

}  // namespace

bool names_system_cause(std::string_view line) {
  static const std::array<std::string, kSpecificCauses.size()> english = [] {
    std::array<std::string, kSpecificCauses.size()> texts;
    std::transform(kSpecificCauses.begin(), kSpecificCauses.end(), texts.begin(), english_text);
    return texts;
  }();
  if (std::any_of(english.begin(), english.end(),
                  [line](const std::string& text) { return line.find(text) != line.npos; }))
    return true;
  // A program that follows the user's locale prints the same causes in its language.
  char buffer[256];
  return std::any_of(kSpecificCauses.begin(), kSpecificCauses.end(), [&](int e) {
    const std::string_view local = ::strerror_r(e, buffer, sizeof buffer);
    return line.find(local) != line.npos;
  });
}

bool ends_with_error_text(std::string_view line) {
  const std::size_t colon = line.rfind(": ");
  if (colon == line.npos) return false;
  const std::string_view reason = line.substr(colon + 2);
  return is_numbered_error(reason) || error_texts().contains(std::string(reason));
}

}  // namespace morfanto::procs
