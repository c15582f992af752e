/* bench-bare-window: the peer of our window in bench/shell/run.sh. A plain WebKitGTK window that
 * serves the same page (the front end's files from a folder) on the same origin and answers every
 * command POST with "null" once its body is read, the stock way: nothing of the application but
 * the page. Like the test build of the application it can be driven through WebKitWebDriver, and
 * it ends when its window closes.
 *   bench-bare-window <folder>      (arguments starting with "--" are ignored)
 */
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <string.h>
#include <webkit2/webkit2.h>

/* Page loads and command POSTs both come back to on_request through the scheme registered in main,
   and the page is loaded at this origin's root. */
#define ORIGIN "morfanto://localhost"

/* Set once by main from the first argument not starting with "--"; serve_file joins every request
   path onto it. */
static const char* folder = NULL;
/* The window's only view, which on_create_web_view hands to each automation session instead of
   opening a new one. */
static WebKitWebView* view = NULL;

/* Matches by suffix in table order and with case; a path with none of these suffixes, such as
   "/data.bin", is sent as application/octet-stream. */
static const char* type_of(const char* path) {
  static const struct {
    const char* suffix;
    const char* type;
  } types[] = {
      {".html", "text/html"},    {".js", "text/javascript"}, {".css", "text/css"},
      {".svg", "image/svg+xml"}, {".png", "image/png"},      {".json", "application/json"},
      {".woff2", "font/woff2"},  {".ico", "image/x-icon"},   {".wasm", "application/wasm"},
  };
  for (size_t i = 0; i < G_N_ELEMENTS(types); ++i)
    if (g_str_has_suffix(path, types[i].suffix)) return types[i].type;
  return "application/octet-stream";
}

/* Takes the caller's reference to `body`, so each caller passes a fresh GBytes; every response,
   including a 404, also carries the CORS and no-store headers below. */
static void finish(WebKitURISchemeRequest* request, int status, const char* type, GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, (gint64)g_bytes_get_size(body));
  g_object_unref(stream);
  g_bytes_unref(body);
  webkit_uri_scheme_response_set_status(response, status, NULL);
  /* The page load reads the type given here, fetch the one in the headers. */
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  /* The wildcard CORS headers let the page read every response and its headers, and no-store keeps
     each request from being answered out of a cache. */
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "*");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

/* Runs once the body has been copied to its end; the copy's outcome is ignored and the reply is
   "null" either way, after which the reference taken in answer_command is dropped. */
static void on_body_read(GObject* sink, GAsyncResult* result, gpointer data) {
  WebKitURISchemeRequest* request = data;
  g_output_stream_splice_finish(G_OUTPUT_STREAM(sink), result, NULL);
  g_object_unref(sink);
  finish(request, 200, "application/json", g_bytes_new_static("null", 4));
  g_object_unref(request);
}

/* A request without a body is answered at once; otherwise the body is first drained into a
   growable memory stream, and the extra reference keeps the request alive until on_body_read
   answers it. */
static void answer_command(WebKitURISchemeRequest* request) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (body == NULL) {
    finish(request, 200, "application/json", g_bytes_new_static("null", 4));
    return;
  }
  GOutputStream* sink = g_memory_output_stream_new_resizable();
  g_output_stream_splice_async(
      sink, body, G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET,
      G_PRIORITY_DEFAULT, NULL, on_body_read, g_object_ref(request));
  g_object_unref(body);
}

static void serve_file(WebKitURISchemeRequest* request, const char* path) {
  /* The root maps to the folder's index.html. */
  if (strcmp(path, "/") == 0) path = "/index.html";
  gchar* file = g_build_filename(folder, path, NULL);
  gchar* contents = NULL;
  gsize size = 0;
  /* A path containing "..", such as "/../x", gets the same empty 404 as a missing file, without
     being read; on success the buffer's ownership moves into the GBytes, so only the built path is
     freed below. */
  if (strstr(path, "..") == NULL && g_file_get_contents(file, &contents, &size, NULL))
    finish(request, 200, type_of(path), g_bytes_new_take(contents, size));
  else
    finish(request, 404, "text/plain", g_bytes_new_static("", 0));
  g_free(file);
}

/* A null path counts as the root, and only a POST under "/ipc/" is a command; any other method or
   path, a GET of "/ipc/x" included, is served as a file. */
static void on_request(WebKitURISchemeRequest* request, gpointer unused) {
  (void)unused;
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (path == NULL) path = "/";
  if (method != NULL && strcmp(method, "POST") == 0 && g_str_has_prefix(path, "/ipc/"))
    answer_command(request);
  else
    serve_file(request, path);
}

/* Every view request of the session gets the existing window's view. */
static WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer unused) {
  (void)session;
  (void)unused;
  return view;
}

/* Names the application in the driver's session and routes the session's view requests to the one
   window. */
static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                  gpointer unused) {
  (void)context;
  (void)unused;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare-window");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), NULL);
}

static gboolean destroy_window(gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
  /* Returning G_SOURCE_REMOVE makes the idle callback run only once. */
  return G_SOURCE_REMOVE;
}

/* Not from inside WebKit's own signal: on the next turn of the loop. */
static void on_close(WebKitWebView* closing, gpointer window) {
  (void)closing;
  /* Destroying the window emits "destroy", which main connects to gtk_main_quit, so the process
     then ends. */
  g_idle_add(destroy_window, window);
}

int main(int argc, char** argv) {
  /* Only the first argument not starting with "--" is taken; any later ones are ignored. */
  for (int i = 1; i < argc && folder == NULL; ++i)
    if (!g_str_has_prefix(argv[i], "--")) folder = argv[i];
  if (folder == NULL) {
    g_printerr("usage: bench-bare-window <folder>\n");
    return 2;
  }
  /* GTK gets no arguments, so it parses none of the command line. */
  gtk_init(NULL, NULL);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "morfanto", on_request, NULL, NULL);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  /* The scheme is marked local, secure and CORS-enabled, which lets the page's fetches to it go
     through with the CORS headers that finish adds. */
  webkit_security_manager_register_uri_scheme_as_local(security, "morfanto");
  webkit_security_manager_register_uri_scheme_as_secure(security, "morfanto");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "morfanto");
  /* Lets WebKitWebDriver drive this context; each session it starts reaches on_automation_started. */
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  /* The automation flag is set while the view is constructed, together with the context that
     carries the scheme. */
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                      "is-controlled-by-automation", TRUE, NULL));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  /* A close request of the page reaches on_close, which defers destroying the window. */
  g_signal_connect(view, "close", G_CALLBACK(on_close), window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, ORIGIN "/");
  gtk_main();
  return 0;
}
