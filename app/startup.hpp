// The application's start-up: everything the executable's entry does.
#pragma once

namespace morfanto {

namespace lib {
// Builds the application around the shell and runs it; never returns.
[[noreturn]] void run();
}  // namespace lib

// The executable's entry calls this, and it calls lib::run and nothing else.
[[noreturn]] void main();

}  // namespace morfanto
