#include "progress.hpp"

#include <charconv>
#include <cmath>
#include <exception>
#include <utility>

namespace morfanto::commands::transcribe {

Json progress_json(const Progress& progress) {
  Json record = Json::object();
  record["fraction"] = progress.fraction;
  record["message"] = progress.message;
  return record;
}

bool send_progress(Channel& channel, Progress progress) {
  try {
    channel.send(progress_json(progress));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string whole_number_text(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[400];  // the largest double written out in full has 309 digits
  // to_chars rounds the exact binary value; an exact half goes to the even neighbour.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
  return std::string(buffer, result.ptr);
}

}  // namespace morfanto::commands::transcribe
