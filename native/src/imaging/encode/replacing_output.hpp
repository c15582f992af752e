// The output of a save that replaces the file at its path only once complete (FileReplacement):
// an existing file keeps its mode, a symbolic link stays and its file gets the picture, and a
// failed save leaves the old file as it was.
#pragma once

#include <optional>
#include <string>

#include "common/file_replacement.hpp"
#include "imaging/encode/save_through.hpp"

namespace morfanto::native::imaging {

class ReplacingOutput {
 public:
  explicit ReplacingOutput(std::string path) : path_(std::move(path)) {}
  // The opener refers to this object.
  ReplacingOutput(const ReplacingOutput&) = delete;
  ReplacingOutput& operator=(const ReplacingOutput&) = delete;

  // The opener to hand to save_through. The new file is begun only when the encoder opens its
  // output, so a save refused before that (a format, a size) makes no file at all.
  OpenOutput opener() {
    return [this] { return open(); };
  }

  // Puts the finished file in place; a failure is the system's error. Without a commit, or after
  // a failed one, the new file is gone and the old one untouched.
  Status commit();

 private:
  Result<OutputFile> open();

  std::string path_;
  std::optional<FileReplacement> replacement_;
};

}  // namespace morfanto::native::imaging
