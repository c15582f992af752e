// The dialog service: open dialogs for one file, several files or one folder, and save dialogs
// with a default path, each with name and extension filters.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/call.hpp"

namespace morfanto::shell {

struct FileFilterSpec {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct OpenDialogOptions {
  bool multiple = false;
  bool directory = false;
  std::vector<FileFilterSpec> filters;
  std::optional<std::string> default_path;
  std::optional<std::string> title;
};

struct SaveDialogOptions {
  std::vector<FileFilterSpec> filters;
  std::optional<std::string> default_path;
  std::optional<std::string> title;
};

// Options as the page sends them; throws std::invalid_argument naming a malformed field.
OpenDialogOptions open_options_from_json(const Json& options);
SaveDialogOptions save_options_from_json(const Json& options);

// Glob patterns of a filter. Matching is case-sensitive, so each extension is also given in
// lower and upper case; "*" stands for every file.
std::vector<std::string> filter_patterns(const std::vector<std::string>& extensions);

// Show the dialog; `done` gets null when cancelled, else a path (or, for `multiple`, a list).
void show_open_dialog(GtkWindow* parent, const OpenDialogOptions& options,
                      std::function<void(Json)> done);
void show_save_dialog(GtkWindow* parent, const SaveDialogOptions& options,
                      std::function<void(Json)> done);

}  // namespace morfanto::shell
