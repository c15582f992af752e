/*
 * Serves scripted responses on a loopback port chosen by the kernel. An accepting thread starts
 * one thread per connection. Each connection thread reads the request path, counts it, looks up
 * its response under mutex_ and writes it, optionally stopping part-way until release or shutdown.
 * changed_ wakes waiters on each request, pause, release and shutdown.
 */
#include "local_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace morfanto::test {
namespace {

// MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE. Returns false on an
// error or when nothing is sent.
bool send_all(int socket, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The request's path, read up to the end of its headers; empty when the request is unreadable.
std::string read_request_path(int socket) {
  // Stops at the blank line that ends the headers, or after 64 KiB. The path is the text between
  // the first two spaces, so "GET /a HTTP/1.1" gives "/a".
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    request.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t first_space = request.find(' ');
  const std::size_t second_space = request.find(' ', first_space + 1);
  if (first_space == std::string::npos || second_space == std::string::npos) return {};
  return request.substr(first_space + 1, second_space - first_space - 1);
}

// Codes not listed get the phrase "Status".
std::string reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname then reads back.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LocalHttpServer::~LocalHttpServer() {
  {
    // Shutting down the open sockets makes blocked recv and send calls return. stopping_ together
    // with the notify frees responses waiting at their pause.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const int socket : open_sockets_) ::shutdown(socket, SHUT_RDWR);
  }
  changed_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  // Shutting down the listener makes accept4 fail, which ends accept_loop.
  acceptor_.join();
  ::close(listener_);
  // accept_loop has ended, so nobody adds connections any more.
  for (std::thread& connection : connections_) connection.join();
}

std::string LocalHttpServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LocalHttpServer::serve(const std::string& path, HttpResponse response) {
  std::lock_guard lock(mutex_);
  responses_[path] = std::move(response);
}

void LocalHttpServer::release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

int LocalHttpServer::requests(const std::string& path) {
  std::lock_guard lock(mutex_);
  // operator[] adds a zero count for a path never requested.
  return requests_[path];
}

bool LocalHttpServer::wait_for_requests(const std::string& path, int count,
                                        std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // A request is counted as soon as its path is read, before any of its response is sent.
  return changed_.wait_for(lock, timeout, [&] { return requests_[path] >= count; });
}

bool LocalHttpServer::wait_for_pause(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // paused_ never decreases, so this stays true after the first pause, even once released.
  return changed_.wait_for(lock, timeout, [&] { return paused_ > 0; });
}

void LocalHttpServer::accept_loop() {
  for (;;) {
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // the listener was shut down
    }
    std::lock_guard lock(mutex_);
    // Checked under the lock, so no connection thread starts after the destructor has begun.
    if (stopping_) {
      ::close(socket);
      return;
    }
    open_sockets_.push_back(socket);
    connections_.emplace_back([this, socket] { answer(socket); });
  }
}

void LocalHttpServer::answer(int socket) {
  // An unreadable request is counted under the empty path and gets 404 unless that path is served.
  const std::string path = read_request_path(socket);
  HttpResponse response;
  {
    std::lock_guard lock(mutex_);
    ++requests_[path];
    const auto found = responses_.find(path);
    if (found != responses_.end())
      response = found->second;
    else
      response = HttpResponse{404, "not found"};
  }
  changed_.notify_all();

  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) +
                     "\r\nConnection: close\r\n";
  // Setting content_length lets a test send a length that differs from the real body.
  if (response.send_length)
    head += "Content-Length: " +
            std::to_string(response.content_length.value_or(response.body.size())) + "\r\n";
  if (!response.location.empty()) head += "Location: " + response.location + "\r\n";
  head += "\r\n";

  // pause_after is capped at the body size. With a 10-byte body and pause_after 4, 4 bytes are
  // sent, then 6 after release.
  const std::size_t first_part =
      std::min(response.pause_after.value_or(response.body.size()), response.body.size());
  bool sent = send_all(socket, head.data(), head.size()) &&
              send_all(socket, response.body.data(), first_part);
  if (sent && response.pause_after) {
    std::unique_lock lock(mutex_);
    ++paused_;
    changed_.notify_all();
    // released_ is never reset, so responses that reach their pause after release() go straight
    // on.
    changed_.wait(lock, [&] { return released_ || stopping_; });
    sent = !stopping_;
  }
  if (sent) send_all(socket, response.body.data() + first_part, response.body.size() - first_part);

  std::lock_guard lock(mutex_);
  // The socket is removed under the lock before it is closed, so the destructor never shuts down a
  // descriptor number that has already been reused.
  open_sockets_.erase(std::find(open_sockets_.begin(), open_sockets_.end(), socket));
  ::close(socket);
}

}  // namespace morfanto::test
