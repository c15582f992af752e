// Where encoders put their bytes: a file or a growing memory buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/result.hpp"

namespace morfanto::native::imaging {

class Sink {
 public:
  virtual ~Sink() = default;
  // Takes the bytes; a failure is the system's error of the write (a file's after its path).
  virtual Status write(const std::uint8_t* data, std::size_t size) = 0;
};

class MemorySink final : public Sink {
 public:
  Status write(const std::uint8_t* data, std::size_t size) override {
    bytes_.insert(bytes_.end(), data, data + size);
    return Unit{};
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace morfanto::native::imaging
