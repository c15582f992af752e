// Sends standard error to the null device while it lives, and puts it back when it goes (also when
// the owner's constructor throws): for libraries that print on it at will.
#pragma once

namespace morfanto {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace morfanto
