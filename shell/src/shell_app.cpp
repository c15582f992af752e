// The GTK and WebKit implementation of the core's application builder.
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "app_scheme.hpp"
#include "main_window.hpp"
#include "shell_api.hpp"
#ifdef MORFANTO_E2E
#include "e2e/test_build.hpp"
#endif

namespace morfanto {
namespace {

using shell::MainWindow;

class DialogPlugin : public ShellPlugin {
 public:
  std::string_view name() const override { return "dialog"; }
};

class GtkShellApp : public ShellApp {
 public:
  GtkShellApp(config::AppContext context, std::unique_ptr<MainWindow> main)
      : context_(std::move(context)), main_(std::move(main)) {}

  [[noreturn]] void run(RunEventCallback on_event) override {
    g_signal_connect(main_->window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // Asked to end (or the terminal went away): end as when the window closes.
    g_unix_signal_add(SIGTERM, quit_loop, nullptr);
    g_unix_signal_add(SIGINT, quit_loop, nullptr);
    g_unix_signal_add(SIGHUP, quit_loop, nullptr);
    shell::show_main_window(*main_);
    gtk_main();
    main_->events->detach();
    on_event(RunEvent::Exit);
    std::fflush(stdout);
    std::fflush(stderr);
    // Calls in flight are not answered, and worker threads may still run: end here rather than
    // tear down state they use.
    _exit(0);
  }

 private:
  static gboolean quit_loop(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }

  config::AppContext context_;
  std::unique_ptr<MainWindow> main_;
};

class GtkAppBuilder : public AppBuilder {
 public:
  AppBuilder& plugin(std::unique_ptr<ShellPlugin> plugin) override {
    if (plugin && plugin->name() == "dialog") dialogs_ = true;
    return *this;
  }

  AppBuilder& command_handler(CommandHandler handler) override {
    handler_ = std::move(handler);
    return *this;
  }

  std::unique_ptr<ShellApp> build(config::AppContext context) override {
    if (context.windows.empty()) throw ShellError("nessuna finestra configurata");
    // The desktop finds the entry and icon of the window by its Wayland app id (the program
    // name) or by its X11 WM_CLASS: the identifier is the desktop entry's name, the product name
    // its StartupWMClass.
    const std::string program(config::identifier);
    g_set_prgname(program.c_str());
    g_set_application_name(context.identity.product_name.c_str());
    GError* error = nullptr;
    if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
      std::string text = error != nullptr ? error->message : "impossibile aprire il display";
      if (error != nullptr) g_error_free(error);
      throw ShellError(text);
    }
    gdk_set_program_class(context.identity.product_name.c_str());

    WebKitWebContext* web_context = webkit_web_context_get_default();
#ifdef MORFANTO_E2E
    constexpr bool automated = true;
#else
    constexpr bool automated = false;
#endif
    const config::WindowConfig& window = context.windows.front();
    auto main = shell::create_main_window(web_context, window, context.bundle, automated);

    auto routes = std::make_shared<shell::SchemeRoutes>();
    routes->files = context.assets;
    routes->page_key = "/" + window.page;
    routes->handler = handler_ ? handler_ : [](CommandCall) { return false; };
    routes->dialogs = dialogs_;
    routes->window = main->window;
    routes->events = main->events;
#ifdef MORFANTO_E2E
    routes->handler = shell::e2e::with_test_commands(std::move(routes->handler), *main);
    shell::e2e::enable_automation(web_context, *main, context.identity);
#endif
    shell::register_app_scheme(web_context, std::move(routes));
    return std::make_unique<GtkShellApp>(std::move(context), std::move(main));
  }

 private:
  bool dialogs_ = false;
  CommandHandler handler_;
};

}  // namespace

std::unique_ptr<AppBuilder> default_app_builder() { return std::make_unique<GtkAppBuilder>(); }

std::unique_ptr<ShellPlugin> dialog_plugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace morfanto
