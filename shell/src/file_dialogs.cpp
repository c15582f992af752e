/*
 * Parses the page's dialog options from JSON and shows native GTK open and save dialogs. The
 * *_options_from_json functions check each field and throw std::invalid_argument on a wrong type.
 * show_open_dialog and show_save_dialog build a GtkFileChooserNative and add filters expanded by
 * filter_patterns. Each then hands a place callback to show, which connects the response handler,
 * sets the start position and shows the dialog modally. on_response turns the chosen files into
 * null, a path or a list, calls done, and frees the run record and the dialog.
 */
#include "file_dialogs.hpp"

#include <algorithm>
#include <stdexcept>

#include "common/ascii.hpp"

namespace morfanto::shell {
namespace {

// A missing key and JSON null both mean absent; any other non-string value throws.
std::optional<std::string> optional_text(const Json& options, const char* key) {
  const auto it = options.find(key);
  if (it == options.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::invalid_argument(std::string("`") + key + "` non è un testo");
  return it->get<std::string>();
}

// A missing key or null reads as false; any other non-boolean value throws.
bool flag(const Json& options, const char* key) {
  const auto it = options.find(key);
  if (it == options.end() || it->is_null()) return false;
  if (!it->is_boolean())
    throw std::invalid_argument(std::string("`") + key + "` non è un booleano");
  return it->get<bool>();
}

// Each entry must be an object with a string name and an array of string extensions, and one bad
// entry rejects the whole list. Missing or null yields no filters.
std::vector<FileFilterSpec> filters_from_json(const Json& options) {
  std::vector<FileFilterSpec> filters;
  const auto it = options.find("filters");
  if (it == options.end() || it->is_null()) return filters;
  const auto malformed = std::invalid_argument("`filters` non è una lista di {name, extensions}");
  if (!it->is_array()) throw malformed;
  for (const Json& entry : *it) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("extensions") || !entry["extensions"].is_array())
      throw malformed;
    FileFilterSpec filter{entry["name"].get<std::string>(), {}};
    for (const Json& extension : entry["extensions"]) {
      if (!extension.is_string()) throw malformed;
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// ASCII only: the locale GTK sets must not change how extensions are cased.
std::string with_case(std::string text, bool upper) {
  for (char& c : text) c = upper ? ascii_upper(c) : ascii_lower(c);
  return text;
}

const Json& options_object(const Json& options) {
  static const Json empty = Json::object();
  // Null options read as an empty object, so every field takes its default.
  if (options.is_null()) return empty;
  if (!options.is_object()) throw std::invalid_argument("le opzioni non sono un oggetto");
  return options;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilterSpec>& filters) {
  for (const FileFilterSpec& spec : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, spec.name.c_str());
    for (const std::string& pattern : filter_patterns(spec.extensions))
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// Files with no local path, where g_file_get_path returns null, are left out.
std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* item = files; item != nullptr; item = item->next) {
    char* path = g_file_get_path(G_FILE(item->data));
    if (path != nullptr) paths.emplace_back(path);
    g_free(path);
  }
  g_slist_free_full(files, g_object_unref);
  return paths;
}

// Heap record that ties one shown dialog to its callback; on_response deletes it.
struct DialogRun {
  std::function<void(Json)> done;
  bool multiple;
};

// Any response other than accept, including cancel, yields null, and so does an accepted single
// selection with no local path. The final unref releases the reference from
// gtk_file_chooser_native_new.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* run = static_cast<DialogRun*>(data);
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::string> paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
    if (run->multiple)
      answer = paths;
    else if (!paths.empty())
      answer = paths.front();
  }
  run->done(std::move(answer));
  delete run;
  g_object_unref(dialog);
}

// `place` sets the starting folder and name.
void show(GtkFileChooserNative* dialog, bool multiple, const std::function<void()>& place,
          std::function<void(Json)> done) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* run = new DialogRun{std::move(done), multiple};
  // The handler is connected before the dialog is shown, so its response reaches on_response
  // together with the run record.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), run);
  // place runs before show, so the starting folder and name are set when the dialog appears.
  place();
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

OpenDialogOptions open_options_from_json(const Json& raw) {
  const Json& options = options_object(raw);
  OpenDialogOptions parsed;
  parsed.multiple = flag(options, "multiple");
  parsed.directory = flag(options, "directory");
  parsed.filters = filters_from_json(options);
  parsed.default_path = optional_text(options, "defaultPath");
  parsed.title = optional_text(options, "title");
  return parsed;
}

SaveDialogOptions save_options_from_json(const Json& raw) {
  const Json& options = options_object(raw);
  SaveDialogOptions parsed;
  parsed.filters = filters_from_json(options);
  parsed.default_path = optional_text(options, "defaultPath");
  parsed.title = optional_text(options, "title");
  return parsed;
}

// Removes duplicates while keeping first-seen order. For {"png","JPG"} the result is *.png, *.PNG,
// *.jpg, *.JPG, because the as-given *.png and *.JPG are already present. "Png" would add *.png,
// *.PNG and *.Png.
std::vector<std::string> filter_patterns(const std::vector<std::string>& extensions) {
  std::vector<std::string> patterns;
  const auto add = [&](std::string pattern) {
    if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
      patterns.push_back(std::move(pattern));
  };
  for (const std::string& extension : extensions) {
    if (extension == "*") {
      add("*");
      continue;
    }
    add("*." + with_case(extension, false));
    add("*." + with_case(extension, true));
    add("*." + extension);
  }
  return patterns;
}

void show_open_dialog(GtkWindow* parent, const OpenDialogOptions& options,
                      std::function<void(Json)> done) {
  const GtkFileChooserAction action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  // An explicit title wins; otherwise the title follows the mode, with folder checked before
  // multiple.
  const char* title = options.title       ? options.title->c_str()
                      : options.directory ? "Scegli una cartella"
                      : options.multiple  ? "Apri file"
                                          : "Apri un file";
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title, parent, action, options.directory ? "_Seleziona" : "_Apri", "_Annulla");
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  // Folder pickers get no filters at all.
  if (!options.directory) add_filters(chooser, options.filters);
  const auto place = [chooser, path = options.default_path] {
    if (!path) return;
    // An existing directory becomes the current folder; any other path is passed as a file name to
    // preselect.
    if (g_file_test(path->c_str(), G_FILE_TEST_IS_DIR))
      gtk_file_chooser_set_current_folder(chooser, path->c_str());
    else
      gtk_file_chooser_set_filename(chooser, path->c_str());
  };
  show(dialog, options.multiple, place, std::move(done));
}

void show_save_dialog(GtkWindow* parent, const SaveDialogOptions& options,
                      std::function<void(Json)> done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(options.title ? options.title->c_str() : "Salva con nome", parent,
                                  GTK_FILE_CHOOSER_ACTION_SAVE, "_Salva", "_Annulla");
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  // Choosing an existing file asks for confirmation before the dialog accepts.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, options.filters);
  const auto place = [chooser, default_path = options.default_path] {
    // A missing or empty default path leaves GTK's own starting folder and name.
    if (!default_path || default_path->empty()) return;
    const std::string& path = *default_path;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
      return;
    }
    char* folder = g_path_get_dirname(path.c_str());
    char* name = g_path_get_basename(path.c_str());
    // A bare name such as a.csv has no slash, so only the name is set. For /tmp/out/a.csv the
    // folder is set only if /tmp/out exists as a directory, but the name a.csv is set either way.
    if (path.find('/') != std::string::npos && g_file_test(folder, G_FILE_TEST_IS_DIR))
      gtk_file_chooser_set_current_folder(chooser, folder);
    gtk_file_chooser_set_current_name(chooser, name);
    g_free(folder);
    g_free(name);
  };
  show(dialog, false, place, std::move(done));
}

}  // namespace morfanto::shell
