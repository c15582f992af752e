// Progress records of a transcription and their sending.
#pragma once

#include <string>

#include "dispatch/call.hpp"

namespace morfanto::commands::transcribe {

struct Progress {
  double fraction = 0;  // 0 to 0.99
  std::string message;
};

// {"fraction": number, "message": text}, in that order.
Json progress_json(const Progress& progress);

// Sends the record on the channel. Returns false when the send failed; every sender goes on
// regardless, since a lost progress message must not end the work.
bool send_progress(Channel& channel, Progress progress);

// A number with no decimals, rounded to nearest with ties to even ("45", "100").
std::string whole_number_text(double value);

}  // namespace morfanto::commands::transcribe
