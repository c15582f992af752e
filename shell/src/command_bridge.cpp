/*
 * Connects page requests to core commands. handle_command_request reads a request's body, turns it
 * into a CommandCall carrying either raw bytes or parsed JSON, and hands it to the handler; a
 * SchemeReply then answers the request on the main thread. The reply holds its own reference to
 * the WebKit request until it finishes. Before finishing it flushes the page's pending channel
 * messages so they reach the page ahead of the response. Channels named in the arguments are tied
 * to the page that was current when the request arrived.
 */
#include "command_bridge.hpp"

#include <algorithm>

#include "common/ascii.hpp"
#include "dispatch/args.hpp"
#include "main_thread.hpp"
#include "request_body.hpp"
#include "scheme_response.hpp"

namespace morfanto::shell {
namespace {

class SchemeReply : public Reply {
 public:
  // Takes a reference on the request so it outlives the scheme callback until the reply completes.
  SchemeReply(WebKitURISchemeRequest* request, std::shared_ptr<PageEvents> events)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))), events_(std::move(events)) {}

  ~SchemeReply() override {
    // A reply dropped without an answer still releases the request, on the main thread.
    if (request_ != nullptr) post_to_main([request = request_] { g_object_unref(request); });
  }

  void json(const Json& value) override { complete(200, json_type, to_json_text(value)); }
  void bytes(Bytes body) override { complete(200, bytes_type, std::move(body)); }
  void error(const std::string& text) override { complete(rejected_status, text_type, text); }

 private:
  template <typename Body>
  void complete(int status, std::string_view type, Body body) {
    // request_ is cleared at once so the destructor will not release the request again. The posted
    // task releases it after finishing.
    WebKitURISchemeRequest* request = std::exchange(request_, nullptr);
    post_to_main([request, status, type, body = std::move(body), events = events_]() mutable {
      // Pending channel messages go out before the response, so the page sees them first.
      events->flush();
      finish_request(request, status, type, std::move(body));
      g_object_unref(request);
    });
  }

  WebKitURISchemeRequest* request_;
  std::shared_ptr<PageEvents> events_;
};

// Only the first Content-Type header decides, its name matched in any case. A value that merely
// starts with application/octet-stream, such as one with parameters, still counts as raw.
bool is_raw_body(const std::vector<Header>& headers) {
  static constexpr std::string_view raw_type = "application/octet-stream";
  for (const Header& header : headers) {
    if (!equals_ignoring_ascii_case(header.name, "content-type")) continue;
    return header.value.compare(0, raw_type.size(), raw_type) == 0;
  }
  return false;
}

}  // namespace

std::unique_ptr<Reply> make_scheme_reply(WebKitURISchemeRequest* request,
                                         std::shared_ptr<PageEvents> events) {
  return std::make_unique<SchemeReply>(request, std::move(events));
}

std::shared_ptr<Channel> channel_from_value(const std::shared_ptr<PageEvents>& events,
                                            std::uint64_t page, const Json& value) {
  // Example: {"__channel": 7} gives a channel with id 7 on that page, while {"__channel": "7"}, an
  // array, or a missing key gives null.
  if (!value.is_object()) return nullptr;
  const auto id = value.find("__channel");
  if (id == value.end() || !id->is_number_integer()) return nullptr;
  return std::make_shared<PageChannel>(events, page, id->get<std::int64_t>());
}

void handle_command_request(WebKitURISchemeRequest* request, std::string name,
                            const CommandHandler& handler, std::shared_ptr<PageEvents> events) {
  auto answer = std::make_shared<Answer>(make_scheme_reply(request, events));
  // Headers are read now, while the request is at hand, and moved into the callback.
  std::vector<Header> headers = request_headers(request);
  // The page that sent the request; a command may open its channels later, after a reload.
  const std::uint64_t page = events->page();
  read_request_body(request, [name = std::move(name), headers = std::move(headers), handler, events,
                              page, answer](Bytes body, std::string error) mutable {
    if (!error.empty()) {
      answer->error("Impossibile leggere la richiesta del comando " + name + ": " + error);
      return;
    }
    CommandCall call;
    call.name = name;
    if (is_raw_body(headers)) {
      call.payload = RawBody{std::move(body), std::move(headers)};
    } else if (body.empty()) {
      call.payload = Json::object();
    } else {
      try {
        call.payload = Json::parse(body.begin(), body.end());
      } catch (const Json::exception& e) {
        answer->error("Argomenti non validi per il comando " + name + ": " + e.what());
        return;
      }
    }
    call.open_channel = [events, page](const Json& value) {
      return channel_from_value(events, page, value);
    };
    call.answer = answer;
    // A handler that returns false took no call, so the request is rejected with the command's
    // name.
    if (!handler(std::move(call))) answer->error(command_not_found_text(name));
  });
}

}  // namespace morfanto::shell
