// The app's own URL scheme: the embedded front-end files, the command bridge (POST /ipc/<name>)
// and the shell's dialog requests (POST /shell/dialog/open, /shell/dialog/save).
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "config/app_context.hpp"
#include "page_events.hpp"
#include "shell_api.hpp"

namespace morfanto::shell {

inline constexpr const char* app_scheme = "morfanto";
inline constexpr const char* app_origin = "morfanto://localhost";

// True when the URI has the app's origin (scheme and host).
bool is_app_origin(const char* uri);

struct SchemeRoutes {
  config::EmbeddedFiles files;
  std::string page_key;  // served at "/", e.g. "/index.html"
  CommandHandler handler;
  bool dialogs = false;
  GtkWindow* window = nullptr;
  std::shared_ptr<PageEvents> events;
};

// Registers the scheme on the context; the routes live as long as the context.
void register_app_scheme(WebKitWebContext* context, std::shared_ptr<SchemeRoutes> routes);

}  // namespace morfanto::shell
