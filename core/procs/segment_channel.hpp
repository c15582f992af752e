// Carries error-stream segments from the error reader thread to the thread that runs the program.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace morfanto::procs {

// Unbounded, first in first out, one sender and one receiver.
class SegmentChannel {
 public:
  // Queues a segment; once the receiver is gone the segment is dropped.
  void send(std::string segment);
  // No more segments will come; a waiting receive returns.
  void close_sender();

  // Waits for the next segment; nothing once the sender has closed and the queue is empty.
  std::optional<std::string> receive();
  // Every segment waiting right now, without waiting for more.
  std::vector<std::string> take_waiting();
  // Nobody will take segments any more: drops the queue and every later send.
  void close_receiver();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> queue_;
  bool sender_closed_ = false;
  bool receiver_closed_ = false;
};

}  // namespace morfanto::procs
