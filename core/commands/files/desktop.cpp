// Showing a file in the file manager and opening it with its default application. The work runs
// on a detached thread so the call answers at once; GIO is used synchronously there because no
// GLib main loop is guaranteed to run. Later failures go to standard error only.
#include "desktop.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "common/path.hpp"
#include "common/text.hpp"
#include "file_errors.hpp"
#include "make_folders.hpp"

namespace morfanto::commands::files {
namespace {

constexpr int show_items_timeout_ms = 20000;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct CharsFree {
  void operator()(char* text) const { g_free(text); }
};
using CharsPtr = std::unique_ptr<char, CharsFree>;

void report(const std::string& line) {
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// The path made absolute against the working folder, otherwise as given.
std::string absolute_path(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? path : join_path(folder.string(), path);
}

// A file URI for a local path; reports and returns null when there is none.
CharsPtr file_uri(const std::string& path, const char* action) {
  GError* raw_error = nullptr;
  CharsPtr uri(g_filename_to_uri(absolute_path(path).c_str(), nullptr, &raw_error));
  ErrorPtr error(raw_error);
  if (!uri) report(std::string(action) + " " + path + ": " + error->message);
  return uri;
}

bool exists_or_report(const std::string& path, const char* action) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) return true;
  report(std::string(action) + " " + path + ": " + system_error_text(errno));
  return false;
}

bool launch_default(const char* uri, std::string& message) {
  GError* raw_error = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(uri, nullptr, &raw_error);
  ErrorPtr error(raw_error);
  if (!launched) message = error ? error->message : "nessuna applicazione";
  return launched;
}

// Asks the desktop's file manager to show the item selected in its folder.
bool show_items(const char* uri, std::string& message) {
  GError* raw_error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
  if (bus == nullptr) {
    ErrorPtr error(raw_error);
    message = error->message;
    return false;
  }
  const char* uris[] = {uri, nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, show_items_timeout_ms, nullptr, &raw_error);
  g_object_unref(bus);
  if (reply == nullptr) {
    ErrorPtr error(raw_error);
    message = error->message;
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

void show_in_file_manager(const std::string& path) {
  constexpr const char* action = "Impossibile mostrare";
  if (!exists_or_report(path, action)) return;
  const CharsPtr uri = file_uri(path, action);
  if (!uri) return;
  std::string show_error;
  if (show_items(uri.get(), show_error)) return;
  // Without a file manager service, open the containing folder instead.
  std::string parent = parent_of(absolute_path(path));
  const CharsPtr folder_uri = file_uri(parent.empty() ? "/" : parent, action);
  if (!folder_uri) return;
  std::string open_error;
  if (!launch_default(folder_uri.get(), open_error))
    report(std::string(action) + " " + path + ": " + show_error + "; " + open_error);
}

void open_with_default_application(const std::string& path) {
  constexpr const char* action = "Impossibile aprire";
  if (!exists_or_report(path, action)) return;
  const CharsPtr uri = file_uri(path, action);
  if (!uri) return;
  std::string error;
  if (!launch_default(uri.get(), error)) report(std::string(action) + " " + path + ": " + error);
}

CommandResult start_detached(void (*work)(const std::string&), const std::string& path) {
  if (has_nul(path)) return Error(std::string(nul_in_file_name));
  try {
    std::thread(work, path).detach();
  } catch (const std::system_error& e) {
    return Error(system_error_text(e.code().value()));
  }
  return Json(nullptr);
}

}  // namespace morfanto::commands::files
