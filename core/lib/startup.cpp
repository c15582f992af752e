/*
 * Starts the application. A shell app builder gets the dialog plugin and dispatch_command as its
 * command handler. The configuration is built on a dedicated thread with an 8 MiB stack, and the
 * app is then built from it and run with on_exit as its run-event handler. A failure during start
 * prints a message to standard error and exits with status 101. The configuration thread writes
 * its result or error text into a ConfigJob that the starting thread reads only after
 * pthread_join.
 */
#include "startup.hpp"

#include <pthread.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "dispatch.hpp"
#include "shell_api.hpp"

namespace morfanto {
namespace {

// 8 × 1024 × 1024 = 8 MiB, requested for the configuration thread below.
constexpr std::size_t config_stack_size = 8 * 1024 * 1024;

[[noreturn]] void fail_start(const std::string& message) {
  std::cerr << message << '\n';
  std::cerr.flush();
  std::exit(101);
}

struct ConfigJob {
  config::EmbeddedFiles assets;
  std::optional<config::AppContext> context;
  std::string error;
};

void* build_config(void* raw) {
  // Every exception is caught, because one escaping a thread's start routine would terminate the
  // process; on failure context stays empty and error holds the text.
  auto& job = *static_cast<ConfigJob*>(raw);
  try {
    job.context = morfanto::run::inner(job.assets);
  } catch (const std::exception& e) {
    job.error = e.what();
  } catch (...) {
    job.error = "errore sconosciuto";
  }
  return nullptr;
}

// The configuration is built on a thread of its own with a generous stack, and waited for.
config::AppContext build_config_on_own_thread() {
  // The job lives on this stack, and pthread_join below ensures the thread has finished before the
  // job is read or destroyed.
  ConfigJob job{config::embedded_files(), std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, config_stack_size);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, build_config, &job);
  pthread_attr_destroy(&attributes);
  if (started != 0) fail_start("impossibile creare il thread della configurazione di Morfanto");
  pthread_join(thread, nullptr);
  if (!job.context) fail_start("impossibile costruire la configurazione di Morfanto: " + job.error);
  return std::move(*job.context);
}

}  // namespace

namespace lib {

void run() {
  std::unique_ptr<AppBuilder> builder = default_app_builder();
  builder->plugin(dialog_plugin());
  builder->command_handler(dispatch_command);
  config::AppContext context = build_config_on_own_thread();
  std::unique_ptr<ShellApp> app;
  try {
    app = builder->build(std::move(context));
  } catch (const std::exception& e) {
    fail_start(std::string("errore all'avvio di Morfanto: ") + e.what());
  }
  app->run(on_exit);
  std::abort();  // the shell ends the process when the application exits
}

}  // namespace lib

void main() { lib::run(); }

}  // namespace morfanto
