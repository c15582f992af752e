// Sends standard error to /dev/null while it lives, and puts it back when it goes, also when the
// owner's constructor throws.
#pragma once

namespace morfanto::say {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace morfanto::say
