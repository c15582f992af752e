// download_model: finds the model's file, downloading it once when it is missing.
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "commands/files/data_dir.hpp"
#include "commands/files/make_folders.hpp"
#include "common/path.hpp"
#include "model_download.hpp"
#include "model_transfer.hpp"

namespace morfanto::commands::transcribe {
namespace {

using namespace std::chrono_literals;

// An empty file is no model (a copy that failed, a download of nothing): it is downloaded again.
// Any other file is used as it is, so that a model put there by hand is never replaced.
bool present(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// One lock per model file, so that two jobs needing the same missing model don't both write its
// ".part" file. Entries stay for the life of the process; there are only a few model names.
std::shared_ptr<std::timed_mutex> lock_for(const std::string& target) {
  static std::mutex table_lock;
  static std::map<std::string, std::shared_ptr<std::timed_mutex>> locks;
  std::lock_guard guard(table_lock);
  std::shared_ptr<std::timed_mutex>& lock = locks[target];
  if (!lock) lock = std::make_shared<std::timed_mutex>();
  return lock;
}

}  // namespace

Result<std::string> download_model_into(const std::string& folder, std::string_view base_address,
                                        const std::string& model, const procs::JobId& id,
                                        Channel& progress) {
  if (Status name = check_model_name(model); !name) return std::move(name).error();
  const std::string target = join_path(folder, "ggml-" + model + ".bin");
  if (present(target)) return target;

  // Waiting for another job's download, this job can still be stopped.
  const std::shared_ptr<std::timed_mutex> lock = lock_for(target);
  std::unique_lock held(*lock, std::defer_lock);
  while (!held.try_lock_for(100ms))
    if (procs::is_cancelled(id)) return Error("Annullato");
  if (present(target)) return target;  // the download we waited for succeeded

  ModelTransfer transfer;
  transfer.address = std::string(base_address) + "/ggml-" + model + ".bin";
  transfer.part = target + ".part";
  transfer.target = target;
  transfer.model = model;
  transfer.id = id;
  if (Status transferred = transfer_model(transfer, progress); !transferred)
    return std::move(transferred).error();
  return target;
}

Result<std::string> download_model(const std::string& model, const procs::JobId& id,
                                   Channel& progress) {
  if (Status name = check_model_name(model); !name) return std::move(name).error();
  CommandResult data = files::data_dir();
  if (auto* failure = std::get_if<Error>(&data)) return std::move(*failure);
  const std::string folder = join_path(std::get<Json>(data).get<std::string>(), "modelli");
  if (Status made = files::make_folders(folder); !made) return std::move(made).error();
  return download_model_into(folder, model_base_address, model, id, progress);
}

}  // namespace morfanto::commands::transcribe
