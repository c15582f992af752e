// A small HTTP/1.1 server on 127.0.0.1 for download tests: each path answers with a scripted
// response (status, headers, body, a length that may lie, a pause in the middle of the body).
// One thread per connection; every connection is closed after its response.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace morfanto::test {

struct HttpResponse {
  HttpResponse(int status_code = 200, std::string body_bytes = {})
      : status(status_code), body(std::move(body_bytes)) {}
  static HttpResponse redirect_to(std::string where) {
    HttpResponse response(302);
    response.location = std::move(where);
    return response;
  }

  int status;
  std::string body;
  // "Content-Length": the body's size unless set; nullopt with `send_length` false sends none
  // (the body then ends when the connection closes).
  std::optional<std::size_t> content_length;
  bool send_length = true;
  std::string location;  // a "Location" header when not empty
  // Sends this many bytes of the body, then waits until release() or the server's end before
  // sending the rest.
  std::optional<std::size_t> pause_after;
};

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // "http://127.0.0.1:PORT"
  std::string address() const;
  // The response for a path; paths without one answer 404.
  void serve(const std::string& path, HttpResponse response);
  // Lets paused responses go on.
  void release();

  // Requests received so far for the path.
  int requests(const std::string& path);
  // Waits until `count` requests for the path have arrived and, for paused responses, reached
  // their pause; false after the time-out.
  bool wait_for_requests(const std::string& path, int count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));
  bool wait_for_pause(std::chrono::milliseconds timeout = std::chrono::seconds(30));

 private:
  void accept_loop();
  void answer(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, HttpResponse> responses_;
  std::map<std::string, int> requests_;
  std::vector<std::thread> connections_;
  std::vector<int> open_sockets_;
  int paused_ = 0;
  bool released_ = false;
  bool stopping_ = false;
};

}  // namespace morfanto::test
