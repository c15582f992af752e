#include "request_body.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include "main_thread.hpp"

namespace morfanto::shell {
namespace {

using Done = std::function<void(Bytes, std::string)>;

struct BodyRead {
  Done done;
  GOutputStream* sink;
};

void on_spliced(GObject* source, GAsyncResult* result, gpointer data) {
  auto* read = static_cast<BodyRead*>(data);
  GError* error = nullptr;
  g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &error);
  Bytes body;
  std::string error_text;
  if (error != nullptr) {
    error_text = error->message;
    g_error_free(error);
  } else {
    auto* memory = G_MEMORY_OUTPUT_STREAM(read->sink);
    const auto* data_start =
        static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(memory));
    body.assign(data_start, data_start + g_memory_output_stream_get_data_size(memory));
  }
  g_object_unref(read->sink);
  read->done(std::move(body), std::move(error_text));
  delete read;
}

}  // namespace

void read_request_body(WebKitURISchemeRequest* request, Done done) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) {
    post_to_main([done = std::move(done)] { done({}, {}); });
    return;
  }
  auto* read = new BodyRead{std::move(done), g_memory_output_stream_new_resizable()};
  g_output_stream_splice_async(
      read->sink, stream,
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                            G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, nullptr, on_spliced, read);
  g_object_unref(stream);
}

std::vector<Header> request_headers(WebKitURISchemeRequest* request) {
  std::vector<Header> headers;
  SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
  if (soup_headers == nullptr) return headers;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, soup_headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) headers.push_back({name, value});
  return headers;
}

}  // namespace morfanto::shell
