/*
 * Collects page-bound messages from any thread and delivers them as one script per batch. push
 * serialises an entry outside the lock, appends it under the lock, and posts a flush only when
 * none is pending; the flush holds a shared_ptr so the object outlives it. flush swaps the buffer
 * out and evaluates it on the view.
 */
#include "page_events.hpp"

#include "main_thread.hpp"

namespace morfanto::shell {

std::string to_json_text(const Json& value) {
  // Compact output; invalid UTF-8 is replaced instead of throwing.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void PageEvents::channel_message(std::uint64_t page, std::int64_t channel, const Json& message) {
  push(Json{{"channel", channel}, {"message", message}}, page);
}

void PageEvents::shell_event(const char* name, const Json& payload) {
  push(Json{{"event", name}, {"payload", payload}}, std::nullopt);
}

std::uint64_t PageEvents::page() const {
  std::lock_guard lock(mutex_);
  return page_;
}

void PageEvents::new_page() {
  std::lock_guard lock(mutex_);
  ++page_;
  buffer_.clear();
}

void PageEvents::push(const Json& entry, std::optional<std::uint64_t> page) {
  const std::string text = to_json_text(entry);
  bool schedule = false;
  {
    std::lock_guard lock(mutex_);
    // Only channel messages carry a page, and those made for an earlier page are dropped; shell
    // events always pass.
    if (page && *page != page_) return;
    if (!buffer_.empty()) buffer_ += ',';
    buffer_ += text;
    // Only the first push since the last flush schedules one.
    if (!flush_pending_) flush_pending_ = schedule = true;
  }
  if (schedule) post_to_main([self = shared_from_this()] { self->flush(); });
}

void PageEvents::flush() {
  std::string entries;
  {
    std::lock_guard lock(mutex_);
    entries.swap(buffer_);
    flush_pending_ = false;
  }
  if (entries.empty() || view_ == nullptr) return;
  // Entries {"event":"over",...} and {"channel":3,...} become
  // "window.__morfantoShell&&window.__morfantoShell.deliver([{...},{...}]);", which does nothing
  // if the receiver is not yet defined.
  const std::string script =
      std::string(page_receiver) + "&&" + page_receiver + ".deliver([" + entries + "]);";
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void PageEvents::detach() {
  std::lock_guard lock(mutex_);
  buffer_.clear();
  view_ = nullptr;
}

}  // namespace morfanto::shell
