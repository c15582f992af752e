#include "main_window.hpp"

#include "app_scheme.hpp"

namespace morfanto::shell {
namespace {

// Only the app's own pages may be shown; links elsewhere and new windows are refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (is_app_origin(uri)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// Channel ids restart with each page: the old page's channels must not reach the new one.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer events) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<PageEvents*>(events)->new_page();
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void set_icon(GtkWindow* window, const config::BundleResources& bundle) {
  const int size = bundle.window_icon_size;
  if (size <= 0 || bundle.window_icon_rgba.size() != static_cast<std::size_t>(size) * size * 4)
    return;
  GBytes* pixels =
      g_bytes_new_static(bundle.window_icon_rgba.data(), bundle.window_icon_rgba.size());
  GdkPixbuf* icon =
      gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4);
  g_bytes_unref(pixels);
  gtk_window_set_icon(window, icon);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
}

}  // namespace

std::unique_ptr<MainWindow> create_main_window(WebKitWebContext* context,
                                               const config::WindowConfig& config,
                                               const config::BundleResources& bundle,
                                               bool automated) {
  auto main = std::make_unique<MainWindow>();
  main->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(main->window, config.title.c_str());
  gtk_window_set_default_size(main->window, config.width, config.height);
  set_icon(main->window, bundle);

  main->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "is-controlled-by-automation", automated, nullptr));
  // The app's scheme is local, and WebKit gives a local page an origin of its own path unless
  // local pages may reach local URLs: without this the page cannot start workers from its own
  // files (the PDF renderer's worker). Navigation stays limited to the app's origin.
  webkit_settings_set_allow_file_access_from_file_urls(webkit_web_view_get_settings(main->view),
                                                       TRUE);
  // The view's minimum is the window's minimum content size.
  gtk_widget_set_size_request(GTK_WIDGET(main->view), config.min_width, config.min_height);
  g_signal_connect(main->view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(main->view, "create", G_CALLBACK(on_create), nullptr);
  gtk_container_add(GTK_CONTAINER(main->window), GTK_WIDGET(main->view));

  main->events = std::make_shared<PageEvents>(main->view);
  g_signal_connect(main->view, "load-changed", G_CALLBACK(on_load_changed), main->events.get());
  main->drag = std::make_unique<FileDragForwarder>(GTK_WIDGET(main->view), main->events);
  main->drag->connect_signals();
  return main;
}

void show_main_window(MainWindow& main) {
  gtk_widget_show_all(GTK_WIDGET(main.window));
  webkit_web_view_load_uri(main.view, (std::string(app_origin) + "/").c_str());
}

}  // namespace morfanto::shell
