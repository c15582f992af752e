/*
 * Turns whisper-cli's progress lines into progress records and sends them on the command's
 * channel; lines without the marker are ignored.
 */
#include "whisper_progress.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace morfanto::commands::transcribe {

std::optional<Progress> whisper_progress_of(std::string_view line) {
  constexpr std::string_view marker = "progress =";
  const std::size_t at = line.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string digits;
  // Only digits are kept, so spaces and the "%" sign fall away: "progress =  45%" gives "45".
  for (const char c : line.substr(at + marker.size()))
    if (c >= '0' && c <= '9') digits += c;
  if (digits.empty()) return std::nullopt;
  double percent = 0;
  // Digits only, so the parse cannot fail; a run too long for a double is out of range.
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), percent);
  // Taking the largest double keeps the record valid, and the cap below still holds.
  if (parsed.ec == std::errc::result_out_of_range) percent = std::numeric_limits<double>::max();
  // 45 gives fraction 0.45 and "Trascrizione 45%"; 100 or more gives 0.99.
  return Progress{std::min(percent / 100, 0.99),
                  "Trascrizione " + whole_number_text(percent) + "%"};
}

void whisper_progress(Channel& channel, std::string_view line) {
  if (std::optional<Progress> progress = whisper_progress_of(line))
    send_progress(channel, std::move(*progress));
}

}  // namespace morfanto::commands::transcribe
