/*
 * Lets an automation session drive the app's existing main window for end-to-end tests, and
 * records how long after process start the first page load finished. enable_automation stores the
 * identity given to sessions as application info, allows automation on the context, and connects
 * the handlers.
 */
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

#include "main_thread.hpp"
#include "test_build.hpp"
#include "test_state.hpp"

namespace morfanto::shell::e2e {
namespace {

// Milliseconds since the process started, from the kernel's start time.
double ms_since_process_start() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces or ')', so parsing resumes after the last ')'
  // and the blank after it. The first field read there is field 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  // The loop stops with field holding field 22, the process start time in clock ticks since boot.
  for (int index = 3; index <= 22 && fields >> field; ++index) {
  }
  long long ticks = 0;
  std::from_chars(field.data(), field.data() + field.size(), ticks);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double now_ms = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1.0e6;
  // Example: a start time of 250 ticks at 100 ticks a second is 2500 ms after boot, subtracted
  // from the current boot time in ms.
  return now_ms - static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  // Only the first finished load is recorded; a negative value marks that none has finished yet.
  if (event == WEBKIT_LOAD_FINISHED && test_state().page_loaded_ms < 0)
    test_state().page_loaded_ms = ms_since_process_start();
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer main) {
  // The session gets the existing view instead of a new one.
  return static_cast<MainWindow*>(main)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer main) {
  const auto& identity = test_state().identity;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, identity.product_name.c_str());
  webkit_application_info_set_version(info, identity.version.major, identity.version.minor,
                                      identity.version.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), main);
}

void on_close(WebKitWebView*, gpointer window) {
  // Destroying the window is posted to the main loop instead of being done inside the view's own
  // close signal.
  post_to_main([window] { gtk_widget_destroy(GTK_WIDGET(window)); });
}

}  // namespace

void enable_automation(WebKitWebContext* context, MainWindow& main,
                       const config::Identity& identity) {
  test_state().identity = identity;
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &main);
  g_signal_connect(main.view, "close", G_CALLBACK(on_close), main.window);
  g_signal_connect(main.view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace morfanto::shell::e2e
