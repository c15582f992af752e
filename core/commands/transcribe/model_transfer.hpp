// One model download over HTTP(S) with libcurl, into a ".part" file renamed when complete.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The schemes a transfer from `address` may use, on its first request and on every redirect:
// "https", or "http,https" when the address itself is plain http (a local server). A redirect
// never lowers an https download to http, nor goes to another protocol.
const char* allowed_protocols(std::string_view address);

// Downloads the model. Progress goes on the channel every 2,000,000 bytes when the size is known.
// A cancelled, failed or cut-short transfer deletes its ".part" file and never renames it; a
// failed write or rename leaves it (the next download truncates it). A failed request's error
// also says where to put the file by hand.
Status transfer_model(const ModelTransfer& transfer, Channel& progress);

}  // namespace morfanto::commands::transcribe
