// Writes a speech model that whisper-cli loads and runs: whisper.cpp's ggml model file with tiny
// dimensions, random weights and a tiny vocabulary. Whatever the audio, it hears one word in each
// 30-second window, so a transcription with it always has text.
#pragma once

#include <cstdint>
#include <string>

namespace morfanto::test {

struct WhisperModelShape {
  int state = 32;  // width of both the audio encoder and the text decoder
  int heads = 1;
  int audio_layers = 1;
  int text_layers = 1;
  int text_context = 64;  // at most half of it is spent on one 30-second window
  std::uint32_t seed = 1;
};

// The word every segment is made of.
inline constexpr const char* whisper_model_word = " ciao";

// Writes the model file; throws std::runtime_error when the file cannot be written.
void write_whisper_model(const std::string& path, const WhisperModelShape& shape = {});

}  // namespace morfanto::test
