// Turns a POST to /ipc/<name> into a command call for the core, and its answer into the response.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "page_events.hpp"
#include "shell_api.hpp"

namespace morfanto::shell {

// The channel an argument value names: the page sends a channel as {"__channel": id}. It belongs
// to `page`, the page that made the call.
std::shared_ptr<Channel> channel_from_value(const std::shared_ptr<PageEvents>& events,
                                            std::uint64_t page, const Json& value);

// Reads the body, builds the call (raw bytes when the request's Content-Type says so, else the
// JSON arguments) and hands it to the handler; a call nobody takes is rejected naming it.
void handle_command_request(WebKitURISchemeRequest* request, std::string name,
                            const CommandHandler& handler, std::shared_ptr<PageEvents> events);

// A reply that finishes the request on the main thread after the page's pending channel messages.
std::unique_ptr<Reply> make_scheme_reply(WebKitURISchemeRequest* request,
                                         std::shared_ptr<PageEvents> events);

}  // namespace morfanto::shell
