// The ordered stream of script messages from the shell to the page: channel messages and shell
// events. Messages from any thread are appended to one buffer under a lock and delivered by one
// script evaluation on the main thread, so they reach the page in the order they were sent.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "dispatch/call.hpp"

namespace morfanto::shell {

class PageEvents : public std::enable_shared_from_this<PageEvents> {
 public:
  explicit PageEvents(WebKitWebView* view) : view_(view) {}

  // Any thread. A channel message is dropped when its channel was made for an earlier page.
  void channel_message(std::uint64_t page, std::int64_t channel, const Json& message);
  void shell_event(const char* name, const Json& payload);
  // Any thread: the number of the page shown now. Channel ids restart with each page, so a
  // channel belongs to the page it was made for.
  std::uint64_t page() const;

  // Main thread: a new page was committed; what is still buffered was meant for the one before.
  void new_page();

  // Main thread: delivers everything buffered so far. A call's answer is finished only after this,
  // so its channel's messages arrive before it.
  void flush();
  // Main thread: the view is going away; later messages are dropped.
  void detach();

 private:
  void push(const Json& entry, std::optional<std::uint64_t> page);

  mutable std::mutex mutex_;
  std::uint64_t page_ = 0;
  std::string buffer_;  // JSON entries, comma-separated
  bool flush_pending_ = false;
  WebKitWebView* view_;  // main thread only
};

// A channel the page opened, bound to the page's event stream.
class PageChannel : public Channel {
 public:
  PageChannel(std::shared_ptr<PageEvents> events, std::uint64_t page, std::int64_t id)
      : events_(std::move(events)), page_(page), id_(id) {}
  void send(const Json& message) override { events_->channel_message(page_, id_, message); }

 private:
  std::shared_ptr<PageEvents> events_;
  std::uint64_t page_;
  std::int64_t id_;
};

// The page-side receiver every delivery calls.
inline constexpr const char* page_receiver = "window.__morfantoShell";

// JSON text that never throws on invalid UTF-8 (replaced by U+FFFD).
std::string to_json_text(const Json& value);

}  // namespace morfanto::shell
