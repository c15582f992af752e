// Turning the native library's values and errors into command results.
#pragma once

#include <span>
#include <utility>

#include "common/result.hpp"
#include "dispatch/command.hpp"
#include "lut/lut.hpp"

namespace morfanto::commands::library {

// The error's message, then ": " and each cause in turn.
inline Error failure_of(const Error& error) { return Error(error.full_text()); }

// A 64-bit number as JSON: its shortest round-trip form, null when not finite.
Json number_json(double value);
// A 32-bit number as JSON: the shortest decimal that reads back to the same 32-bit value, null
// when not finite.
Json number_json(float value);

// {"size": entries per axis, "data": [r, g, b, ...]}.
Json lut_json(const native::lut::Lut& lut);
// [value, ...].
Json numbers_json(std::span<const double> values);

// The value of a native call, or its error as the command's failure.
template <typename T, typename ToJson>
CommandResult reply(Result<T> result, ToJson to_json) {
  if (!result) return failure_of(result.error());
  return to_json(std::move(result).value());
}

}  // namespace morfanto::commands::library
