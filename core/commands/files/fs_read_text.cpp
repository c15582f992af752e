// fs_read_text: a whole file of UTF-8 text, errors named by its path.
#include "common/text.hpp"
#include "file_commands.hpp"
#include "file_errors.hpp"

namespace morfanto::commands::files {
namespace {

CommandResult fs_read_text(const std::string& path) {
  std::string contents;
  if (Status read = read_whole_file(path, contents); !read)
    return path_failure(path, read.error().message());
  if (!is_valid_utf8(contents)) return path_failure(path, invalid_utf8_stream);
  return Json(std::move(contents));
}

}  // namespace

Command fs_read_text_command() {
  return {"fs_read_text", RunsOn::BlockingPool,
          [](const Args& args) { return fs_read_text(args.text("path")); }};
}

}  // namespace morfanto::commands::files
