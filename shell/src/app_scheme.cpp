/*
 * Serves the app's custom URL scheme inside WebKit. Each request has its origin checked first,
 * then goes by method and path to the CORS preflight, the command bridge, the shell's open and
 * save dialogs, or the embedded front-end files. register_app_scheme hands WebKit a heap copy of
 * the shared routes; on_request reads it for every request, and WebKit deletes it when the scheme
 * goes away. Dialog and command requests answer later, once their bodies have been read.
 */
#include "app_scheme.hpp"

#include <cstring>
#include <stdexcept>

#include "command_bridge.hpp"
#include "file_dialogs.hpp"
#include "request_body.hpp"
#include "scheme_response.hpp"

namespace morfanto::shell {
namespace {

constexpr std::string_view ipc_prefix = "/ipc/";
constexpr std::string_view dialog_prefix = "/shell/dialog/";

// Percent-decodes one path segment, so "/ipc/save%20file" reaches the handler as "save file".
std::string decoded_segment(std::string_view segment) {
  const std::string raw(segment);
  gchar* decoded = g_uri_unescape_string(raw.c_str(), nullptr);
  if (decoded == nullptr) return raw;  // malformed escapes: matched as written
  std::string text(decoded);
  g_free(decoded);
  return text;
}

// HEAD gets the same status and type as GET, without the body.
void serve_file(WebKitURISchemeRequest* request, const SchemeRoutes& routes, std::string_view path,
                bool head) {
  // The root path maps to the page's key. Any other path is looked up as written, with no
  // decoding.
  const std::string key = path == "/" ? routes.page_key : std::string(path);
  const config::EmbeddedFile* file = routes.files.find(key);
  if (file == nullptr) {
    // HEAD gets the 404 with an empty body.
    finish_request(request, 404, text_type, head ? std::string() : "Non trovato: " + key);
    return;
  }
  // Only GET decompresses the file.
  if (head)
    finish_request(request, 200, file->mime, std::string_view());
  else
    finish_request(request, 200, file->mime, config::decompress(*file));
}

void handle_dialog(WebKitURISchemeRequest* request, const SchemeRoutes& routes,
                   std::string_view kind) {
  // The kind is checked before the body is read, so an unknown dialog is refused at once.
  if (kind != "open" && kind != "save") {
    finish_request(request, 404, text_type, "Finestra di dialogo sconosciuta");
    return;
  }
  auto reply = std::make_shared<Answer>(make_scheme_reply(request, routes.events));
  // kind is copied into a string because the view points into the request path, which the callback
  // may outlive. reply is shared so the dialog's completion can still answer after this lambda
  // returns.
  read_request_body(request, [reply, kind = std::string(kind), window = routes.window](
                                 Bytes body, std::string error) {
    if (!error.empty()) return reply->error(error);
    try {
      // An empty body means default options. A parse error, or options the converters reject,
      // lands in the catch below.
      const Json options = body.empty() ? Json::object() : Json::parse(body.begin(), body.end());
      auto done = [reply](Json chosen) { reply->json(chosen); };
      if (kind == "open")
        show_open_dialog(window, open_options_from_json(options), done);
      else
        show_save_dialog(window, save_options_from_json(options), done);
    } catch (const std::exception& e) {
      reply->error(std::string("Opzioni della finestra di dialogo non valide: ") + e.what());
    }
  });
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  // data is the heap shared_ptr that register_app_scheme gave WebKit.
  const auto& routes = *static_cast<std::shared_ptr<SchemeRoutes>*>(data);
  const char* path_text = webkit_uri_scheme_request_get_path(request);
  const std::string_view path = path_text != nullptr ? path_text : "/";
  const char* method_text = webkit_uri_scheme_request_get_http_method(request);
  const std::string_view method = method_text != nullptr ? method_text : "GET";

  // The origin is checked before anything else, so even a preflight from another origin gets 403.
  if (!is_app_origin(webkit_uri_scheme_request_get_uri(request))) {
    finish_request(request, 403, text_type, "Origine non consentita");
  } else if (method == "OPTIONS") {
    finish_preflight(request);
  } else if (path.starts_with(ipc_prefix)) {
    if (method != "POST")
      return finish_request(request, 405, text_type, "I comandi si chiamano con POST");
    handle_command_request(request, decoded_segment(path.substr(ipc_prefix.size())),
                           routes->handler, routes->events);
  } else if (path.starts_with(dialog_prefix) && routes->dialogs) {
    if (method != "POST")
      return finish_request(request, 405, text_type, "Le finestre di dialogo si aprono con POST");
    handle_dialog(request, *routes, path.substr(dialog_prefix.size()));
  } else if (method == "GET" || method == "HEAD") {
    serve_file(request, *routes, path, method == "HEAD");
  } else {
    finish_request(request, 405, text_type, "Metodo non consentito");
  }
}

}  // namespace

bool is_app_origin(const char* uri) {
  if (uri == nullptr) return false;
  const std::size_t length = std::strlen(app_origin);
  return std::strncmp(uri, app_origin, length) == 0 &&
         (uri[length] == '\0' || uri[length] == '/' || uri[length] == '?' || uri[length] == '#');
}

void register_app_scheme(WebKitWebContext* context, std::shared_ptr<SchemeRoutes> routes) {
  // WebKit keeps the heap copy of the shared_ptr as user data and deletes it through the destroy
  // callback. That is what keeps the routes alive as long as the context.
  webkit_web_context_register_uri_scheme(
      context, app_scheme, on_request, new std::shared_ptr<SchemeRoutes>(std::move(routes)),
      [](gpointer data) { delete static_cast<std::shared_ptr<SchemeRoutes>*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Local: the page may load file:// URLs (media previews play from there, not from a custom
  // scheme). Secure: the page is a secure context.
  webkit_security_manager_register_uri_scheme_as_local(security, app_scheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
}

}  // namespace morfanto::shell
