// The native media library's error: a message with a chain of causes, outermost first.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace morfanto {

class Error {
 public:
  explicit Error(std::string message) : messages_{std::move(message)} {}

  // Wraps this error in an outer context message.
  Error context(std::string message) && {
    messages_.insert(messages_.begin(), std::move(message));
    return std::move(*this);
  }

  // The outermost message alone, without its causes.
  const std::string& message() const { return messages_.front(); }
  // The message followed by ": " and each cause in turn, as the core reports it.
  std::string full_text() const {
    std::string text = messages_.front();
    for (std::size_t i = 1; i < messages_.size(); ++i) text += ": " + messages_[i];
    return text;
  }
  const std::vector<std::string>& chain() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

// A value or an error.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const T& value() const& { return std::get<0>(state_); }
  T* operator->() { return &value(); }
  T& operator*() & { return value(); }
  const Error& error() const& { return std::get<1>(state_); }
  Error&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, Error> state_;
};

struct Unit {};
using Status = Result<Unit>;

}  // namespace morfanto
