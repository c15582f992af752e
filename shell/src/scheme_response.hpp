// Answers to requests on the app's scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>
#include <vector>

#include "dispatch/call.hpp"

namespace morfanto::shell {

inline constexpr std::string_view json_type = "application/json";
inline constexpr std::string_view bytes_type = "application/octet-stream";
inline constexpr std::string_view text_type = "text/plain; charset=utf-8";

// Status of a rejected call: the body is the rejection's text.
inline constexpr int rejected_status = 500;

// Finishes the request with the body. Content-Type goes into the response headers, where fetch
// sees it. The scheme is local, so even same-origin fetches are CORS-typed: headers are exposed.
void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    std::string_view body);
void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    Bytes body);

// A preflight answer that allows the bridge's methods and headers.
void finish_preflight(WebKitURISchemeRequest* request);

}  // namespace morfanto::shell
