/*
 * Starts the driver with its stdin and stdout connected to two pipes, writes calls to it as JSON
 * lines, and reads its output on a background thread. The reader stores every line in lines_. A
 * line that has an id but no channel is also stored in answers_. wait, messages and lines read
 * these under mutex_, and changed_ wakes waiters on each new line and at end of output. finish
 * closes the driver's input, reaps it and joins the reader.
 */
#include "driver_client.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace morfanto::test {

// MORFANTO_BIN_DIR wins when it is set. Otherwise the folder of the running executable is read
// through /proc.
std::string bin_dir() {
  if (const char* dir = std::getenv("MORFANTO_BIN_DIR")) return dir;
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

DriverClient::DriverClient(std::vector<std::string> environment, std::string program) {
  int to_child[2], from_child[2];
  // Close-on-exec keeps the pipes out of the child, except where dup2 places them on its
  // descriptors 0 and 1.
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");

  // Each inherited entry whose name also appears in environment is dropped, and environment is
  // then appended in order.
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& extra : environment)
      if (extra.substr(0, extra.find('=')) == name) replaced = true;
    if (!replaced) env_text.push_back(entry);
  }
  for (const auto& extra : environment) env_text.push_back(extra);
  std::vector<char*> envp;
  for (auto& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  if (program.empty()) program = bin_dir() + "/morfanto-driver";
  char* argv[] = {program.data(), nullptr};
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Closing the child's ends here lets the reader see end of file once the driver exits.
  close(to_child[0]);
  close(from_child[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  input_ = to_child[1];
  output_ = from_child[0];
  // The thread is started last, after output_ is set, because it reads output_ at once.
  reader_ = std::thread([this] { read_output(); });
}

DriverClient::~DriverClient() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    // finish reaps the killed driver, which closes the pipe so the reader thread can be joined.
    finish(5s);
  }
  if (reader_.joinable()) reader_.join();
  if (output_ >= 0) close(output_);
}

void DriverClient::read_output() {
  std::string pending;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t newline;
    while ((newline = pending.find('\n')) != std::string::npos) {
      Json line = Json::parse(pending.substr(0, newline));
      pending.erase(0, newline + 1);
      std::lock_guard lock(mutex_);
      if (!line.contains("channel") && line.contains("id"))
        answers_[line["id"].is_string() ? line["id"].get<std::string>() : line["id"].dump()] = line;
      lines_.push_back(std::move(line));
      changed_.notify_all();
    }
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

void DriverClient::send_line(const Json& line) {
  // write may take only part of the text, so the loop resumes at the first unwritten byte.
  const std::string text = line.dump() + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(input_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("driver input closed");
    done += static_cast<std::size_t>(n);
  }
}

std::string DriverClient::start(const std::string& command, const Json& args) {
  // Ids run t0, t1, … within each client.
  const std::string id = "t" + std::to_string(next_id_++);
  send_line({{"id", id}, {"cmd", command}, {"args", args}});
  return id;
}

namespace {
// Standard Base64 with '=' padding. For example, one input byte leaves 2 bits after the loop, so
// it yields two characters, the second built from those bits shifted up, followed by "==".
std::string to_base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int value = 0, bits = -6;
  for (unsigned char c : bytes) {
    value = (value << 8) + c;
    bits += 8;
    while (bits >= 0) {
      out.push_back(alphabet[(value >> bits) & 0x3F]);
      bits -= 6;
    }
  }
  if (bits > -6) out.push_back(alphabet[((value << 8) >> (bits + 8)) & 0x3F]);
  while (out.size() % 4) out.push_back('=');
  return out;
}
}  // namespace

std::string DriverClient::start_raw(const std::string& command, const std::string& body,
                                    const Json& headers) {
  const std::string id = "t" + std::to_string(next_id_++);
  send_line({{"id", id}, {"cmd", command}, {"body_base64", to_base64(body)}, {"headers", headers}});
  return id;
}

Json DriverClient::wait(const std::string& id, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Wakes when the answer arrives or the reader ends. Answers stay in the map, so waiting twice
  // for one id returns the same line.
  const bool got = changed_.wait_for(lock, timeout, [&] { return answers_.count(id) || ended_; });
  if (!got || !answers_.count(id))
    throw std::runtime_error("no answer for call " + id + (ended_ ? " (driver ended)" : ""));
  return answers_[id];
}

Json DriverClient::call(const std::string& command, const Json& args,
                        std::chrono::milliseconds timeout) {
  return wait(start(command, args), timeout);
}

std::vector<Json> DriverClient::messages(const std::string& id) {
  std::lock_guard lock(mutex_);
  std::vector<Json> out;
  for (const Json& line : lines_)
    if (line.contains("channel") && line["id"] == id) out.push_back(line["message"]);
  return out;
}

std::vector<Json> DriverClient::lines() {
  std::lock_guard lock(mutex_);
  return lines_;
}

int DriverClient::finish(std::chrono::milliseconds timeout) {
  if (input_ >= 0) {
    close(input_);
    input_ = -1;
  }
  if (pid_ <= 0) return -1;
  // Polls every 10 ms. Past the deadline, the driver is killed and then waited for with no limit.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  // Once pid_ is -1, a second finish returns -1 and the destructor skips the kill.
  pid_ = -1;
  if (reader_.joinable()) reader_.join();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace morfanto::test
