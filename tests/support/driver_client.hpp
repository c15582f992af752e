// Runs build/bin/morfanto-driver as a child and talks to it one JSON line at a time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace morfanto::test {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// The folder of the built executables (set by CTest; else found from the test binary's folder).
std::string bin_dir();

class DriverClient {
 public:
  // `environment` entries ("NAME=value") are added to (or replace) the test's own environment.
  // `program` runs another copy of the driver (tools beside it are then found beside the copy).
  explicit DriverClient(std::vector<std::string> environment = {}, std::string program = "");
  ~DriverClient();
  DriverClient(const DriverClient&) = delete;
  DriverClient& operator=(const DriverClient&) = delete;

  // Sends a JSON call and returns its id.
  std::string start(const std::string& command, const Json& args);
  // Sends a raw-body call and returns its id.
  std::string start_raw(const std::string& command, const std::string& body, const Json& headers);
  void send_line(const Json& line);

  // The answer line of a call: it holds "ok", "bytes_base64" or "error".
  Json wait(const std::string& id, std::chrono::milliseconds timeout = 60s);
  // Starts a JSON call and waits for its answer.
  Json call(const std::string& command, const Json& args, std::chrono::milliseconds timeout = 60s);
  // Channel messages received so far for a call, in arrival order.
  std::vector<Json> messages(const std::string& id);
  // Every line received so far, in arrival order.
  std::vector<Json> lines();

  // The driver's process id, or -1 once it has been waited for.
  pid_t pid() const { return pid_; }

  // Closes standard input and waits for the driver to end; returns its exit status.
  int finish(std::chrono::milliseconds timeout = 60s);

 private:
  void read_output();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int next_id_ = 0;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Json> lines_;
  std::map<std::string, Json> answers_;
  bool ended_ = false;
};

// Text of an answer: the error text, or "" when the call succeeded.
inline std::string error_of(const Json& answer) {
  return answer.contains("error") ? answer["error"].get<std::string>() : "";
}

}  // namespace morfanto::test
