// What a command is to the dispatcher: a name, where its body runs, and the body.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "args.hpp"
#include "call.hpp"
#include "common/result.hpp"

namespace morfanto {

// A body's value: JSON (null for "nothing"), raw bytes, or its error, whose message is the
// answer's error text.
using CommandResult = std::variant<Json, Bytes, Error>;

enum class RunsOn {
  Dispatcher,    // short work, answered before the dispatcher returns
  BlockingPool,  // one blocking job per call
};

struct Command {
  std::string_view name;
  RunsOn runs_on;
  // Decodes its arguments (throwing ArgumentError) and runs.
  std::function<CommandResult(const Args&)> body;
};

using CommandTable = std::vector<Command>;

// The whole vocabulary of the bridge.
const CommandTable& command_table();

}  // namespace morfanto
