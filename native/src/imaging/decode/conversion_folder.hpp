// A private folder for one run of an outside converter: its input link, its output and whatever
// scratch files the converter leaves behind.
#pragma once

#include <string>

#include "common/result.hpp"

namespace morfanto::native::imaging::decode {

class ConversionFolder {
 public:
  // Creates "morfanto-sips-<pid>-XXXXXX", readable only by the user, in the system's temporary
  // folder.
  static Result<ConversionFolder> create();

  ConversionFolder(ConversionFolder&& other) noexcept;
  ConversionFolder& operator=(ConversionFolder&&) = delete;
  ConversionFolder(const ConversionFolder&) = delete;
  // Removes the folder with everything in it; a failed removal is ignored.
  ~ConversionFolder();

  const std::string& path() const { return path_; }

  // Links `input` into the folder under a name that the converter reads literally: "input." and
  // the leading letters and digits of its extension in lower case (some formats are known only
  // by their extension). Returns the link's name, relative to the folder.
  Result<std::string> link_input(const std::string& input) const;

 private:
  explicit ConversionFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace morfanto::native::imaging::decode
