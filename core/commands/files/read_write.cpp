// fs_read_text, fs_read_bytes and fs_write_text: whole files, errors named by their path.
#include "file_bodies.hpp"
#include "file_errors.hpp"
#include "common/text.hpp"
#include "whole_file.hpp"

namespace morfanto::commands {

CommandResult fs_read_text(const std::string& path) {
  std::string contents;
  if (std::optional<std::string> error = read_whole_file(path, contents))
    return path_failure(path, *error);
  if (!is_valid_utf8(contents)) return path_failure(path, invalid_utf8_stream);
  return Json(std::move(contents));
}

CommandResult fs_read_bytes(const std::string& path) {
  // Read straight into the buffer that the answer hands on.
  Bytes contents;
  if (std::optional<std::string> error = read_whole_file(path, contents))
    return path_failure(path, *error);
  return contents;
}

CommandResult fs_write_text(const std::string& path, const std::string& text) {
  if (std::optional<std::string> error = write_whole_file(path, text))
    return path_failure(path, *error);
  return Json(nullptr);
}

}  // namespace morfanto::commands
