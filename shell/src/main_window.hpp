// The application's one window: a GTK window holding the web view that shows the embedded page.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "config/app_context.hpp"
#include "file_drag.hpp"
#include "page_events.hpp"

namespace morfanto::shell {

struct MainWindow {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::shared_ptr<PageEvents> events;
  std::unique_ptr<FileDragForwarder> drag;
};

// Makes the window for `config` with a view on `context`. The view is the one WebDriver automation
// drives in the test build (`automated`).
std::unique_ptr<MainWindow> create_main_window(WebKitWebContext* context,
                                               const config::WindowConfig& config,
                                               const config::BundleResources& bundle,
                                               bool automated);

// Shows the window and loads the page.
void show_main_window(MainWindow& main);

}  // namespace morfanto::shell
