// Test build only: WebDriver automation of the window and commands that let end-to-end tests
// reach the shell's inner workings. The shipped executable has neither.
#pragma once

#include <webkit2/webkit2.h>

#include "config/app_context.hpp"
#include "main_window.hpp"
#include "shell_api.hpp"

namespace morfanto::shell::e2e {

// Lets WebKitWebDriver drive the main view, and destroys the window when the session closes it.
void enable_automation(WebKitWebContext* context, MainWindow& main,
                       const config::Identity& identity);

// Test commands (names starting with "e2e_") first, then the application's own handler.
CommandHandler with_test_commands(CommandHandler application, MainWindow& main);

}  // namespace morfanto::shell::e2e
