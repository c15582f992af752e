// fs_write_bytes: a raw body written to the path of the `x-path` header, folders made as needed.
#include "common/path.hpp"
#include "file_commands.hpp"
#include "file_errors.hpp"
#include "make_folders.hpp"
#include "x_path.hpp"

namespace morfanto::commands::files {

namespace {

// The path comes from the raw body's x-path header rather than from a named argument; its value
// must be plain before decode_x_path sees it.
CommandResult fs_write_bytes(const Args& args) {
  const RawBody* raw = args.raw_body();
  if (raw == nullptr) return Error("Dati mancanti");
  const std::optional<std::string> header = raw->header("x-path");
  if (!header || !is_plain_header_value(*header)) return Error("Percorso mancante");
  const std::string path = decode_x_path(*header);

  // Parent folders are made before writing; when parent_of gives nothing, no folder is made.
  if (const std::string parent = parent_of(path); !parent.empty())
    if (Status made = make_folders(parent); !made) return std::move(made).error();

  // Views the body bytes as characters without copying them.
  const std::string_view data(reinterpret_cast<const char*>(raw->body.data()), raw->body.size());
  // Write failures carry the path in front of the message.
  if (Status written = write_whole_file(path, data); !written)
    return path_failure(path, written.error().message());
  return Json(nullptr);
}

}  // namespace

Command fs_write_bytes_command() {
  return {"fs_write_bytes", RunsOn::BlockingPool,
          [](const Args& args) { return fs_write_bytes(args); }};
}

}  // namespace morfanto::commands::files
