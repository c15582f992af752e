// One model download over HTTP(S) with libcurl, into a ".part" file renamed when complete.
#pragma once

#include <optional>
#include <string>

#include "common/result.hpp"
#include "dispatch/call.hpp"
#include "procs/procs.hpp"

namespace morfanto::commands::transcribe {

struct ModelTransfer {
  std::string address;  // where the model is fetched from
  std::string part;     // the file written while the body arrives
  std::string target;   // the name the file gets once the whole body is in
  std::string model;    // for the progress messages
  procs::JobId id;      // checked for cancellation while the transfer runs
};

// Downloads the model. Progress goes on the
// channel every 2,000,000 bytes when the size is known. A cancelled, failed or cut-short transfer
// deletes its ".part" file and never renames it; a failed write or rename leaves it (the next
// download truncates it).
Status transfer_model(const ModelTransfer& transfer, Channel& progress);

}  // namespace morfanto::commands::transcribe
