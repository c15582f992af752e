// The body is read on a worker thread (WebKit's body stream blocks on reads; one hand-over each
// way costs far less than one per read on a loaded machine) into chunks, then joined into one
// buffer of the final size, each chunk freed as soon as it is copied. The stream cannot tell its
// length (it is not seekable and the request has no Content-Length), and a buffer grown by
// reallocation would copy the body again at every step and hold old and new at once: this way
// the body is copied once and the peak is the body plus one chunk.
#include "request_body.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <memory>

#include "main_thread.hpp"

namespace morfanto::shell {
namespace {

using Done = std::function<void(Bytes, std::string)>;

// Chunks start small (most bodies are a few bytes of JSON) and double up to the largest.
constexpr std::size_t first_chunk = 64 * 1024;
constexpr std::size_t largest_chunk = 4 * 1024 * 1024;

struct Chunk {
  std::unique_ptr<std::uint8_t[]> bytes;  // left uninitialised: the read fills it
  std::size_t size;
  std::size_t filled;
};

struct BodyRead {
  Done done;
  Bytes body;
  std::string error;
};

Bytes joined(std::vector<Chunk>& chunks, std::size_t total) {
  Bytes body;
  body.reserve(total);
  for (Chunk& chunk : chunks) {
    body.insert(body.end(), chunk.bytes.get(), chunk.bytes.get() + chunk.filled);
    chunk.bytes.reset();
  }
  return body;
}

// Reads the stream to its end; returns the error text, or "" with the body in `body`.
std::string read_all(GInputStream* stream, Bytes& body) {
  std::vector<Chunk> chunks;
  std::size_t total = 0;
  for (;;) {
    if (chunks.empty() || chunks.back().filled == chunks.back().size) {
      const std::size_t size = std::clamp(total, first_chunk, largest_chunk);
      chunks.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(size), size, 0});
    }
    Chunk& chunk = chunks.back();
    GError* error = nullptr;
    const gssize count = g_input_stream_read(stream, chunk.bytes.get() + chunk.filled,
                                             chunk.size - chunk.filled, nullptr, &error);
    if (count < 0) {
      std::string text = error != nullptr ? error->message : "lettura non riuscita";
      if (error != nullptr) g_error_free(error);
      return text;
    }
    if (count == 0) break;
    chunk.filled += static_cast<std::size_t>(count);
    total += static_cast<std::size_t>(count);
  }
  body = joined(chunks, total);
  return "";
}

void read_on_worker(GTask* task, gpointer stream, gpointer data, GCancellable*) {
  auto* read = static_cast<BodyRead*>(data);
  read->error = read_all(G_INPUT_STREAM(stream), read->body);
  g_task_return_boolean(task, TRUE);
}

// Runs on the main thread once the worker is done.
void on_read(GObject*, GAsyncResult* result, gpointer) {
  auto* read = static_cast<BodyRead*>(g_task_get_task_data(G_TASK(result)));
  read->done(std::move(read->body), std::move(read->error));
}

}  // namespace

void read_request_body(WebKitURISchemeRequest* request, Done done) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) {
    post_to_main([done = std::move(done)] { done({}, {}); });
    return;
  }
  GTask* task = g_task_new(stream, nullptr, on_read, nullptr);
  g_task_set_task_data(task, new BodyRead{std::move(done), {}, {}},
                       [](gpointer data) { delete static_cast<BodyRead*>(data); });
  g_task_run_in_thread(task, read_on_worker);
  g_object_unref(task);
  g_object_unref(stream);  // the task holds it until the read is over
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
