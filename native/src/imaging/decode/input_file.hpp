// An image file opened for buffered reading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "error.hpp"

namespace morfanto::native::imaging::decode {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading (close-on-exec); the system's error on failure.
Result<InputFile> open_input(const std::string& path);

// Reads up to `count` bytes from the current position; the system's error on a read failure.
Result<std::vector<std::uint8_t>> read_up_to(std::FILE* file, std::size_t count);

// Reads everything from the current position to the end.
Result<std::vector<std::uint8_t>> read_to_end(std::FILE* file);

}  // namespace morfanto::native::imaging::decode
