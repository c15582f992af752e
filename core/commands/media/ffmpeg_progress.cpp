/*
 * Turns ffmpeg progress lines into seconds and forwards them. progress_seconds parses a single
 * line and ffmpeg_progress sends the result. Both are called once for each output line.
 */
#include "ffmpeg_progress.hpp"

#include <cmath>
#include <exception>

#include "decimal.hpp"

namespace morfanto::commands::media {

std::optional<double> progress_seconds(std::string_view line) {
  constexpr std::size_t kKeyLength = 12;  // "out_time_us=" and "out_time_ms="
  if (line.size() < kKeyLength) return std::nullopt;
  const std::string_view key = line.substr(0, kKeyLength);
  if (key != "out_time_us=" && key != "out_time_ms=") return std::nullopt;
  const std::optional<double> microseconds = parse_decimal(line.substr(kKeyLength));
  // Text such as "nan" and negative values are refused, but infinity passes through.
  if (!microseconds || std::isnan(*microseconds) || *microseconds < 0) return std::nullopt;
  // "out_time_us=1500000" gives 1.5.
  return *microseconds / 1'000'000;
}

void ffmpeg_progress(Channel& channel, std::string_view line) {
  const std::optional<double> seconds = progress_seconds(line);
  if (!seconds) return;
  try {
    // JSON has no infinity, so an infinite value is sent as null.
    channel.send(std::isfinite(*seconds) ? Json(*seconds) : Json(nullptr));
  } catch (const std::exception&) {
    // The page may have gone; the conversion goes on.
  }
}

}  // namespace morfanto::commands::media
