// The model download with libcurl: one GET, redirects followed up to 5 (https only from an https
// address), 30 s to connect.
//
// libcurl calls back from inside curl_easy_perform: the body callback writes each piece to the
// ".part" file (opened on the first piece, when the final response's size is known) and the
// transfer-info callback, which also runs while no data arrives, watches for cancellation. A
// transfer slower than 1 KB/s for 60 s fails, so a stalled connection cannot hold a job forever.
#include "model_transfer.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "common/ascii.hpp"
#include "common/text.hpp"
#include "progress.hpp"

namespace morfanto::commands::transcribe {
namespace {

constexpr const char* kCancelled = "Annullato";
constexpr double kProgressStep = 2'000'000;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Easy {
  Easy() = default;
  Easy(const Easy&) = delete;
  Easy& operator=(const Easy&) = delete;
  ~Easy() {
    if (handle != nullptr) curl_easy_cleanup(handle);
  }
  CURL* handle = curl_easy_init();
};

// What the callbacks share with the code around curl_easy_perform.
struct Download {
  Download(const ModelTransfer& t, Channel& channel, CURL* handle)
      : transfer(t), progress(channel), curl(handle) {}
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  const ModelTransfer& transfer;
  Channel& progress;
  CURL* curl;
  int fd = -1;
  bool cancelled = false;
  std::optional<std::string> file_error;  // a system error text from the ".part" file
  double total = 0;
  double downloaded = 0;
  double last_sent = 0;

  ~Download() { close_file(); }

  // Returns the system error text of a failed close.
  std::optional<std::string> close_file() {
    if (fd < 0) return std::nullopt;
    const int result = ::close(fd);
    fd = -1;
    if (result != 0) return system_error_text(errno);
    return std::nullopt;
  }

  bool open_file() {
    fd = ::open(transfer.part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) file_error = system_error_text(errno);
    return fd >= 0;
  }

  bool write_all(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        file_error = system_error_text(errno);
        return false;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  void count(std::size_t bytes) {
    if (!(total > 0)) return;
    downloaded += static_cast<double>(bytes);
    if (downloaded - last_sent > kProgressStep) {
      send_progress(progress, {0.0, "Scarico il modello " + transfer.model + ": " +
                                        whole_number_text(downloaded / total * 100) + "%"});
      last_sent = downloaded;
    }
  }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  Download& d = *static_cast<Download*>(user);
  const std::size_t bytes = size * count;
  if (procs::is_cancelled(d.transfer.id)) {
    d.cancelled = true;
    return CURL_WRITEFUNC_ERROR;
  }
  if (d.fd < 0) {
    // The first piece of the final response: its headers are all in.
    curl_off_t length = -1;
    if (curl_easy_getinfo(d.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length > 0)
      d.total = static_cast<double>(length);
    if (!d.open_file()) return CURL_WRITEFUNC_ERROR;
  }
  if (!d.write_all(data, bytes)) return CURL_WRITEFUNC_ERROR;
  d.count(bytes);
  return bytes;
}

int on_transfer_info(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  Download& d = *static_cast<Download*>(user);
  if (!procs::is_cancelled(d.transfer.id)) return 0;
  d.cancelled = true;
  return 1;  // aborts the transfer
}

// One line, so that a job's status shows all of it: without a network the user can still fetch
// the file elsewhere and put it where the transcription looks for it.
std::string failed_download(const ModelTransfer& transfer, CURLcode code, const char* detail) {
  const std::filesystem::path target(transfer.target);
  return std::string("Download del modello non riuscito: ") +
         (detail[0] != '\0' ? detail : curl_easy_strerror(code)) + ". Scarica a mano il file " +
         target.filename().string() + " da " + transfer.address + " e mettilo nella cartella " +
         target.parent_path().string();
}

}  // namespace

const char* allowed_protocols(std::string_view address) {
  constexpr std::string_view plain = "http://";
  const bool http = address.size() >= plain.size() &&
                    equals_ignoring_ascii_case(address.substr(0, plain.size()), plain);
  return http ? "http,https" : "https";
}

// The transfer's error text, if any; libcurl's callbacks and the steps around them speak in texts.
static std::optional<std::string> transfer_failure(const ModelTransfer& transfer,
                                                   Channel& progress) {
  if (procs::is_cancelled(transfer.id)) return kCancelled;
  init_curl_once();
  Easy easy;
  if (easy.handle == nullptr) return failed_download(transfer, CURLE_FAILED_INIT, "");
  CURL* curl = easy.handle;
  Download d(transfer, progress, curl);
  char detail[CURL_ERROR_SIZE] = "";

  curl_easy_setopt(curl, CURLOPT_URL, transfer.address.c_str());
  // Without this restriction no download starts: a redirect could otherwise go anywhere.
  const char* protocols = allowed_protocols(transfer.address);
  if (const CURLcode refused = curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
      refused != CURLE_OK)
    return failed_download(transfer, refused, "");
  if (const CURLcode refused = curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
      refused != CURLE_OK)
    return failed_download(transfer, refused, "");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);  // a status of 400 or more is a failure
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1024L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);          // many threads; no SIGALRM for time-outs
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 1L << 20);  // pieces of at most 1 MiB
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &d);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_transfer_info);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &d);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(curl);
  const auto discard_part = [&] {
    d.close_file();
    std::remove(transfer.part.c_str());  // a failure to delete it is ignored
  };
  if (d.cancelled || (code != CURLE_OK && procs::is_cancelled(transfer.id))) {
    discard_part();
    return kCancelled;
  }
  if (d.file_error) {
    d.close_file();
    return d.file_error;
  }
  if (code != CURLE_OK) {
    // Includes a body that ends before its announced length: never renamed into a model.
    discard_part();
    return failed_download(transfer, code, detail);
  }
  // An empty body is no model; as a file it would only fail the transcription.
  if (d.fd < 0) return failed_download(transfer, CURLE_OK, "il server ha inviato un file vuoto");
  if (std::optional<std::string> error = d.close_file()) return error;
  if (std::rename(transfer.part.c_str(), transfer.target.c_str()) != 0)
    return system_error_text(errno);
  return std::nullopt;
}

Status transfer_model(const ModelTransfer& transfer, Channel& progress) {
  if (std::optional<std::string> error = transfer_failure(transfer, progress))
    return Error(std::move(*error));
  return Unit{};
}

}  // namespace morfanto::commands::transcribe
