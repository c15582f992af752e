// fs_read_bytes: a whole file's bytes, errors named by its path.
#include "file_commands.hpp"
#include "file_errors.hpp"

namespace morfanto::commands::files {
namespace {

CommandResult fs_read_bytes(const std::string& path) {
  // Read straight into the buffer that the answer hands on.
  Bytes contents;
  if (Status read = read_whole_file(path, contents); !read)
    return path_failure(path, read.error().message());
  return contents;
}

}  // namespace

Command fs_read_bytes_command() {
  return {"fs_read_bytes", RunsOn::BlockingPool,
          [](const Args& args) { return fs_read_bytes(args.text("path")); }};
}

}  // namespace morfanto::commands::files
