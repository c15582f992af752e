/*
 * Builds WebKit responses for the app's scheme. Both finish_request overloads wrap their body in a
 * GBytes and hand it to finish_with_bytes. That function streams the bytes from memory and sets
 * the status, the content type and permissive CORS headers. finish_preflight gives an empty 204
 * with the allowed methods and headers.
 */
#include "scheme_response.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <string>

namespace morfanto::shell {
namespace {

SoupMessageHeaders* cors_headers() {
  // Any origin may read the response and all its headers, and nothing is cached.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "*");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  return headers;
}

void finish_with_bytes(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                       GBytes* body) {
  const gsize size = g_bytes_get_size(body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  // finish_with_bytes takes ownership of body; the memory stream keeps its own reference, so the
  // caller's is dropped here.
  g_bytes_unref(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = cors_headers();
  // Replace rather than append, so exactly one Content-Type header is sent.
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    std::string_view body) {
  // The view does not own its bytes and the stream is read later, so g_bytes_new copies them.
  finish_with_bytes(request, status, content_type, g_bytes_new(body.data(), body.size()));
}

void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    Bytes body) {
  // The vector is moved to the heap with no copy and freed by the GBytes free function once the
  // last reference goes.
  auto* owned = new Bytes(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<Bytes*>(data); }, owned);
  finish_with_bytes(request, status, content_type, bytes);
}

void finish_preflight(WebKitURISchemeRequest* request) {
  GInputStream* stream = g_memory_input_stream_new();
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, 0);
  g_object_unref(stream);
  // A 204 with a zero-length stream: the preflight has no body.
  webkit_uri_scheme_response_set_status(response, 204, nullptr);
  SoupMessageHeaders* headers = cors_headers();
  soup_message_headers_append(headers, "Access-Control-Allow-Methods", "GET, POST, OPTIONS");
  soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace morfanto::shell
