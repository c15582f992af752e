// The one failure type of morfanto-say: its text is the single line printed on standard error.
#pragma once

#include <stdexcept>

namespace morfanto::say {

class SayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace morfanto::say
