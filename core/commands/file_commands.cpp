// The file commands: metadata, listings, folders, whole-file reads and writes, removal, temporary
// folders, and showing or opening a file on the desktop.
#include <variant>

#include "commands/temp_dir.hpp"
#include "files/file_bodies.hpp"
#include "lib/command.hpp"

namespace morfanto {

void add_file_commands(CommandTable& table) {
  using namespace commands;
  const auto inline_command = [&](std::string_view name, auto body) {
    table.push_back({name, RunsOn::Dispatcher, body});
  };
  const auto pooled_command = [&](std::string_view name, auto body) {
    table.push_back({name, RunsOn::BlockingPool, body});
  };

  inline_command("fs_size", [](const Args& args) { return fs_size(args.text("path")); });
  inline_command("fs_exists", [](const Args& args) { return fs_exists(args.text("path")); });
  inline_command("data_dir", [](const Args&) { return data_dir(); });
  inline_command("fs_mkdirp", [](const Args& args) { return fs_mkdirp(args.text("path")); });
  inline_command("fs_read_dir", [](const Args& args) { return fs_read_dir(args.text("path")); });
  inline_command("fs_temp_dir", [](const Args& args) -> CommandResult {
    auto made = commands::fs_temp_dir(args.text("prefix"));
    if (auto* failure = std::get_if<Failure>(&made)) return std::move(*failure);
    return Json(std::move(std::get<std::string>(made)));
  });
  inline_command("reveal", [](const Args& args) { return reveal(args.text("path")); });
  inline_command("open_path", [](const Args& args) { return open_path(args.text("path")); });

  pooled_command("fs_remove", [](const Args& args) { return fs_remove(args.text("path")); });
  // Flushing the written file to the disk can take long: keep it off the window's thread.
  pooled_command("fs_write_bytes", [](const Args& args) { return fs_write_bytes(args); });
  pooled_command("fs_read_bytes",
                 [](const Args& args) { return fs_read_bytes(args.text("path")); });
  pooled_command("fs_write_text", [](const Args& args) {
    std::string path = args.text("path");
    return fs_write_text(path, args.text("text"));
  });
  pooled_command("fs_read_text", [](const Args& args) { return fs_read_text(args.text("path")); });
}

}  // namespace morfanto
