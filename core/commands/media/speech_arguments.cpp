/*
 * Builds the speech tool's arguments for one text. speech_arguments writes the voice, the output
 * and the text file as given, and gets the "-r" value from words_per_minute, which turns the
 * interface's speed into whole words per minute.
 */
#include "speech_arguments.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace morfanto::commands::media {

std::int64_t words_per_minute(double rate) {
  // For example, a rate of 1.5 gives 270, and a rate of 0.0025 gives round(0.45) = 0.
  const double words = std::round(rate * 180);
  if (std::isnan(words)) return 0;
  // 2^63 is exact as a double; every double below it and at or above -2^63 fits.
  constexpr double kLimit = 9223372036854775808.0;
  if (words >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (words < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(words);
}

std::vector<std::string> speech_arguments(const std::optional<std::string>& voice, double rate,
                                          const std::string& output, const std::string& text_file) {
  std::vector<std::string> arguments;
  if (voice && !voice->empty()) arguments.insert(arguments.end(), {"-v", *voice});
  // 24 characters hold any int64 in decimal, which needs at most 20 with the sign, so to_chars
  // always fits.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, words_per_minute(rate));
  arguments.insert(arguments.end(),
                   {"-r", std::string(digits, written.ptr), "-o", output, "-f", text_file});
  return arguments;
}

}  // namespace morfanto::commands::media
