// An image file opened for buffered reading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace morfanto::native::imaging::decode {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// A file being decoded and its length when it was opened. Decoders read no further than the
// length, and a header may declare no more image than that many bytes can plausibly hold.
struct Input {
  std::FILE* file = nullptr;
  std::uint64_t length = 0;
};

// Opens a regular file for reading (close-on-exec); the system's error on failure, or the kind of
// file when it is not a regular one (a folder, a device, a FIFO).
Result<InputFile> open_input(const std::string& path);

// The size of a regular file; 0 for anything else (a device or a pipe holds no image).
std::uint64_t input_length(std::FILE* file);

// Reads up to `count` bytes from the current position; the system's error on a read failure.
Result<std::vector<std::uint8_t>> read_up_to(std::FILE* file, std::size_t count);

// Reads from the current position to the end of the input, never more than its length.
Result<std::vector<std::uint8_t>> read_to_end(const Input& input);

}  // namespace morfanto::native::imaging::decode
