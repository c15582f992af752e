#include "imaging/encode/replacing_output.hpp"

#include <cerrno>

#include "common/os_error.hpp"

namespace morfanto::native::imaging {

Result<OutputFile> ReplacingOutput::open() {
  // An encoder opens its output once; a second call would start another new file.
  if (replacement_) return os_error(EBUSY);
  auto begun = FileReplacement::begin(path_);
  if (!begun) return std::move(begun).error();
  replacement_.emplace(std::move(begun).value());
  return OutputFile::duplicate(replacement_->descriptor(), path_);
}

Status ReplacingOutput::commit() {
  if (!replacement_) return os_error(EBADF);
  return replacement_->commit();
}

}  // namespace morfanto::native::imaging
