/*
 * A mutex-guarded queue with one condition variable. Send appends and wakes the receiver, receive
 * blocks until a segment or the sender's close, and take_waiting empties the queue without
 * blocking. After close_receiver, sends are dropped.
 */
#include "segment_channel.hpp"

namespace morfanto::procs {

void SegmentChannel::send(std::string segment) {
  {
    std::lock_guard lock(mutex_);
    if (receiver_closed_) return;
    queue_.push_back(std::move(segment));
  }
  arrived_.notify_one();
}

void SegmentChannel::close_sender() {
  {
    std::lock_guard lock(mutex_);
    sender_closed_ = true;
  }
  arrived_.notify_all();
}

std::optional<std::string> SegmentChannel::receive() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [this] { return !queue_.empty() || sender_closed_; });
  // Segments queued before close_sender still come out; nothing is returned only when the sender
  // has closed and the queue is empty.
  if (queue_.empty()) return std::nullopt;
  std::string segment = std::move(queue_.front());
  queue_.pop_front();
  return segment;
}

std::vector<std::string> SegmentChannel::take_waiting() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> waiting(std::make_move_iterator(queue_.begin()),
                                   std::make_move_iterator(queue_.end()));
  queue_.clear();
  return waiting;
}

void SegmentChannel::close_receiver() {
  std::lock_guard lock(mutex_);
  receiver_closed_ = true;
  queue_.clear();
}

}  // namespace morfanto::procs
