// morfanto-whisper-model PATH [STATE LAYERS]: writes a tiny random speech model for whisper-cli
// (see tests/support/whisper_model.hpp), for tests and benchmarks that run the real tool.
#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>

#include "whisper_model.hpp"

namespace {

bool read_int(std::string_view text, int& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && value > 0;
}

}  // namespace

int main(int argc, char** argv) {
  morfanto::test::WhisperModelShape shape;
  int layers = 1;
  if ((argc != 2 && argc != 4) ||
      (argc == 4 && (!read_int(argv[2], shape.state) || !read_int(argv[3], layers)))) {
    std::fprintf(stderr, "uso: morfanto-whisper-model PERCORSO [LARGHEZZA STRATI]\n");
    return 2;
  }
  shape.heads = shape.state >= 128 ? shape.state / 64 : 1;  // heads of 64 like the real models
  shape.audio_layers = layers;
  shape.text_layers = layers;
  try {
    morfanto::test::write_whisper_model(argv[1], shape);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morfanto-whisper-model: %s\n", e.what());
    return 1;
  }
  return 0;
}
