// morfanto-driver: the real dispatcher without a window, for tests.
//
// Reads one JSON object per line on standard input and dispatches each at once, as the window does:
//   {"id": ID, "cmd": NAME, "args": {...}}                         a JSON call; an `onProgress` key
//                                                                  becomes a real channel
//   {"id": ID, "cmd": NAME, "body_base64": "...", "headers": {...}}  a raw-body call
//   {"exit": true}                                                 the exit event, then exit
// Writes one line per answer: {"id": ID, "ok": VALUE}, {"id": ID, "bytes_base64": "..."} or
// {"id": ID, "error": TEXT}, and {"id": ID, "channel": "onProgress", "message": VALUE} per message.
// At end of input it waits for every answer, then delivers the exit event.
//
// Like the window, it ignores SIGXFSZ (writes past a file-size limit fail with EFBIG). With
// MORFANTO_DRIVER_USER_LOCALE set it also takes the user's locale from the environment (LANG,
// LC_ALL…), as the window's toolkit does at start; otherwise it stays in the C locale.
#include <unistd.h>

#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "common/base64.hpp"
#include "common/file_size_limit.hpp"
#include "dispatch/args.hpp"
#include "dispatch/dispatch.hpp"

namespace {

using morfanto::Json;

std::mutex output_mutex;

// Lines are written whole, never interleaved.
void write_line(const Json& line) {
  const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  std::lock_guard lock(output_mutex);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

class Outstanding {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  void done() {
    std::lock_guard lock(mutex_);
    if (--count_ == 0) zero_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    zero_.wait(lock, [&] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable zero_;
  int count_ = 0;
};

Outstanding outstanding;

class LineReply : public morfanto::Reply {
 public:
  explicit LineReply(Json id) : id_(std::move(id)) {}
  void json(const Json& value) override { finish({{"id", id_}, {"ok", value}}); }
  void bytes(morfanto::Bytes body) override {
    finish({{"id", id_}, {"bytes_base64", morfanto::base64_encode(body)}});
  }
  void error(const std::string& text) override { finish({{"id", id_}, {"error", text}}); }

 private:
  void finish(const Json& line) {
    write_line(line);
    outstanding.done();
  }
  Json id_;
};

class LineChannel : public morfanto::Channel {
 public:
  explicit LineChannel(Json id) : id_(std::move(id)) {}
  void send(const Json& message) override {
    write_line({{"id", id_}, {"channel", "onProgress"}, {"message", message}});
  }

 private:
  Json id_;
};

void handle(const Json& request) {
  if (request.value("exit", false)) {
    morfanto::on_exit(morfanto::RunEvent::Exit);
    std::fflush(stdout);
    std::_Exit(0);
  }
  const Json id = request.value("id", Json());
  morfanto::CommandCall call;
  call.name = request.at("cmd").get<std::string>();
  if (request.contains("body_base64")) {
    morfanto::RawBody raw;
    auto body = morfanto::base64_decode(request.at("body_base64").get<std::string>());
    if (!body) throw std::runtime_error("body_base64 non è Base64");
    raw.body = std::move(*body);
    const Json headers = request.value("headers", Json::object());
    for (const auto& [name, value] : headers.items())
      raw.headers.push_back({name, value.get<std::string>()});
    call.payload = std::move(raw);
  } else {
    call.payload = request.value("args", Json::object());
  }
  // Any value under `onProgress` names this call's channel.
  call.open_channel = [id](const Json&) { return std::make_shared<LineChannel>(id); };
  outstanding.add();
  call.answer = std::make_shared<morfanto::Answer>(std::make_unique<LineReply>(id));
  const std::string name = call.name;
  auto answer = call.answer;
  if (!morfanto::dispatch_command(std::move(call)))
    answer->error(morfanto::command_not_found_text(name));
}

}  // namespace

int main() {
  morfanto::fail_writes_past_file_size_limit();
  if (const char* user_locale = std::getenv("MORFANTO_DRIVER_USER_LOCALE");
      user_locale != nullptr && *user_locale != '\0')
    std::setlocale(LC_ALL, "");
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      handle(Json::parse(line));
    } catch (const std::exception& e) {
      std::cerr << "morfanto-driver: riga non valida: " << e.what() << "\n";
    }
  }
  outstanding.wait();
  morfanto::on_exit(morfanto::RunEvent::Exit);
  return 0;
}
