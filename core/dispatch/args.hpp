// Decoding of a call's arguments by key, with error texts that name the command and the key.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "call.hpp"

namespace morfanto {

// A call whose arguments cannot be decoded; its text is the call's answer.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Args {
 public:
  explicit Args(const CommandCall& call) : call_(call) {}

  std::string text(const char* key) const;
  double number(const char* key) const;
  bool boolean(const char* key) const;
  std::vector<std::string> texts(const char* key) const;
  std::optional<std::string> optional_text(const char* key) const;
  std::optional<double> optional_number(const char* key) const;
  // A whole number from 0 to 4294967295 written without a fraction or an exponent.
  std::uint32_t u32(const char* key) const;
  // The same, or nothing when the key is absent or null.
  std::optional<std::uint32_t> optional_u32(const char* key) const;
  // The raw JSON value of a key, for records that have decoders of their own.
  const Json& value(const char* key) const;
  std::shared_ptr<Channel> channel(const char* key) const;
  // The raw body of a call that carries one, else null.
  const RawBody* raw_body() const;

  const std::string& command() const { return call_.name; }
  [[noreturn]] void fail(const char* key, const std::string& message) const;

 private:
  // The value under `key`, or null if the key is absent; throws if the call has no JSON object.
  const Json* find(const char* key) const;
  const Json& require(const char* key) const;

  const CommandCall& call_;
};

// How argument errors name the kind of a JSON value: "un testo", "un numero", "null" and so on.
const char* json_type_name(const Json& value);

// The shell's text for a call that no command takes.
std::string command_not_found_text(const std::string& name);

}  // namespace morfanto
