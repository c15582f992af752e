// One command call as a shell (the window or the test driver) hands it to the dispatcher.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace morfanto {

// Keeps the key order of records as they are built.
using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// A channel the page opened; messages sent on it arrive in the order sent, from any thread.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual void send(const Json& message) = 0;
};

// How a shell answers a call. Exactly one of the three is called, once.
class Reply {
 public:
  virtual ~Reply() = default;
  virtual void json(const Json& value) = 0;
  virtual void bytes(Bytes body) = 0;
  virtual void error(const std::string& text) = 0;
};

// Header names compare without regard to case, as in HTTP.
struct Header {
  std::string name;
  std::string value;
};

struct RawBody {
  Bytes body;
  std::vector<Header> headers;
  std::optional<std::string> header(std::string_view name) const;
};

// Wraps a shell's Reply so that a call is answered exactly once: later answers are ignored, and a
// call dropped without an answer is answered with an error text.
class Answer {
 public:
  explicit Answer(std::unique_ptr<Reply> reply) : reply_(std::move(reply)) {}
  ~Answer();
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;

  void json(const Json& value);
  void bytes(Bytes body);
  void error(const std::string& text);
  bool answered() const;

 private:
  // Hands out the shell's reply once; null afterwards.
  std::unique_ptr<Reply> take();
  mutable std::mutex mutex_;
  std::unique_ptr<Reply> reply_;
};

struct CommandCall {
  std::string name;
  // Either one JSON value of named arguments or a raw byte body with its request headers.
  std::variant<Json, RawBody> payload;
  // Resolves the value of a channel argument to the channel the page opened; null if it names none.
  std::function<std::shared_ptr<Channel>(const Json& value)> open_channel;
  std::shared_ptr<Answer> answer;
};

}  // namespace morfanto
