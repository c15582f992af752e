// What every decoder fuzzer shares: the input handed over as a real file, and the checks that a
// decoder's result must pass.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "imaging/decode/decoder_output.hpp"
#include "imaging/decode/input_file.hpp"
#include "imaging/decode/orientation.hpp"

namespace morfanto::native::imaging::fuzz {

// A decoded image holds exactly its pixels, and turning it upright keeps every one of them.
inline void check(const Result<decode::DecoderOutput>& result) {
  if (!result) return;
  const decode::DecoderOutput& output = result.value();
  const Image& image = output.image;
  const std::size_t expected = std::size_t{image.width} * image.height * image.bytes_per_pixel();
  if (image.pixels.size() != expected) std::abort();
  if (output.orientation) {
    if (*output.orientation < 1 || *output.orientation > 8) std::abort();
    const Image turned = decode::apply_orientation(image, *output.orientation);
    if (turned.pixels.size() != expected) std::abort();
  }
}

// The bytes as a file in memory, so that the decoder reads, seeks and measures it like a file on
// disk.
template <typename Decode>
int decode_as_file(const std::uint8_t* data, std::size_t size, Decode decode) {
  const int fd = memfd_create("fuzz-input", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  for (std::size_t written = 0; written < size;) {
    const ssize_t wrote = write(fd, data + written, size - written);
    if (wrote <= 0) std::abort();
    written += static_cast<std::size_t>(wrote);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) std::abort();
  check(decode(decode::Input{file, decode::input_length(file)}));
  std::fclose(file);
  return 0;
}

}  // namespace morfanto::native::imaging::fuzz
