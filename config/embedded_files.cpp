// Look-up and decompression of the front-end files compiled into the executable.
#include <brotli/decode.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "config/app_context.hpp"

namespace morfanto::config {

// Scans the table in order and compares whole keys byte for byte, so the first exact match wins; a
// key differing in case, in its leading "/" or by a single character gives nullptr.
const EmbeddedFile* EmbeddedFiles::find(std::string_view key) const {
  for (const EmbeddedFile& file : files) {
    if (file.key == key) return &file;
  }
  return nullptr;
}

// The output grows in chunks that brotli fills, round after round, for as long as the decoder asks
// for more output space.
std::vector<std::uint8_t> decompress(const EmbeddedFile& file) {
  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (decoder == nullptr) throw std::bad_alloc();

  std::vector<std::uint8_t> output;
  std::size_t available_in = file.compressed.size();
  const std::uint8_t* next_in = file.compressed.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    const std::size_t used = output.size();
    // Each round adds four times the compressed size or 64 KiB, whichever is larger; for example,
    // a 20,000-byte input adds 80,000 bytes a round.
    output.resize(used + std::max<std::size_t>(4 * file.compressed.size(), 64 * 1024));
    std::size_t available_out = output.size() - used;
    std::uint8_t* next_out = output.data() + used;
    result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    // Drops the unfilled tail, so the next round appends right after the decoded bytes and the
    // result holds exactly the decoded length.
    output.resize(output.size() - available_out);
  }
  // A truncated stream leaves the loop wanting more input, and bytes after the end of the stream
  // leave available_in above zero; both fail here.
  const bool complete = result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0;
  BrotliDecoderDestroyInstance(decoder);
  if (!complete) {
    throw std::runtime_error("embedded file " + std::string(file.key) +
                             " is not valid brotli data");
  }
  return output;
}

}  // namespace morfanto::config
