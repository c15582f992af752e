// Points standard error at /dev/null for the lifetime of the object, then restores it.
#pragma once

namespace morfanto::ocr {

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace morfanto::ocr
