/*
 * Runs a configuration build on a thread of its own with a large stack, and turns every outcome
 * into a BuiltConfig. build_on_config_thread puts a pointer to the caller's build function into a
 * ConfigJob on its own stack. It starts run_config_job on a new thread, joins it, then moves the
 * result out. Exceptions are caught on the worker thread and become Errors, because they cannot
 * cross back to the caller.
 */
#include "app_config.hpp"

#include <pthread.h>

#include <exception>
#include <optional>
#include <utility>

#include "common/text.hpp"

namespace morfanto {

namespace {

// Shared by the caller and the worker. `build` is borrowed from the caller, who is blocked in the
// join while the worker uses it. `result` is written only by the worker and read only after the
// join.
struct ConfigJob {
  const std::function<config::AppContext()>* build;
  std::optional<BuiltConfig> result;
};

void* run_config_job(void* argument) {
  auto* job = static_cast<ConfigJob*>(argument);
  try {
    // The AppContext becomes the success side of the Result.
    job->result.emplace((*job->build)());
  } catch (const std::exception& error) {
    // The exception's own text follows the prefix, so the caller sees what went wrong.
    job->result.emplace(
        Error(std::string("errore nella configurazione di Morfanto: ") + error.what()));
  } catch (...) {
    // The catch-all covers throws that are not std::exception, such as a plain int.
    job->result.emplace(Error("errore nella configurazione di Morfanto"));
  }
  // The thread's return value is not used; the join passes nullptr for it.
  return nullptr;
}

Error thread_failure(int error_number) {
  return Error("impossibile avviare il thread della configurazione di Morfanto: " +
               system_error_text(error_number));
}

}  // namespace

BuiltConfig build_on_config_thread(const std::function<config::AppContext()>& build) {
  ConfigJob job{&build, std::nullopt};

  pthread_attr_t attributes;
  // A failed init returns before any thread exists, so nothing needs destroying.
  if (int error = pthread_attr_init(&attributes); error != 0) return thread_failure(error);
  int error = pthread_attr_setstacksize(&attributes, config_thread_stack_size);
  pthread_t thread;
  // The thread is created only if the stack size was accepted; otherwise `error` still holds the
  // setstacksize code.
  if (error == 0) error = pthread_create(&thread, &attributes, run_config_job, &job);
  // The attributes are destroyed on both paths; a thread already created does not depend on them.
  pthread_attr_destroy(&attributes);
  if (error != 0) return thread_failure(error);

  // The join must finish before returning, because the worker writes into `job` on this stack
  // frame.
  if (int join_error = pthread_join(thread, nullptr); join_error != 0) {
    return thread_failure(join_error);
  }
  if (!job.result) return Error("errore nella configurazione di Morfanto");
  return std::move(*job.result);
}

BuiltConfig build_app_config() {
  // The lambda captures nothing; build_on_config_thread takes it as a std::function.
  return build_on_config_thread([] { return run::inner(config::embedded_files()); });
}

}  // namespace morfanto
