// Reads a scheme request's whole body without blocking the main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "dispatch/call.hpp"

namespace morfanto::shell {

// Calls `done` on the main thread with the body's bytes (empty when there is none). A body that
// cannot be read gives an empty vector and an error text.
void read_request_body(WebKitURISchemeRequest* request,
                       std::function<void(Bytes body, std::string error)> done);

// The request's headers, in order.
std::vector<Header> request_headers(WebKitURISchemeRequest* request);

}  // namespace morfanto::shell
