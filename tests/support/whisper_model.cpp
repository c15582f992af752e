// The layout follows whisper.cpp's loader: the magic "ggml", eleven 32-bit hyper-parameters, the
// mel filter bank, the vocabulary, then tensors (dimension count, name length, type, dimensions
// with the fastest first, name, data) under the loader's names. The file type is 1, as in the
// published models: weight matrices and convolution kernels are 16-bit floats (ggml's convolution
// takes no other), everything else 32-bit floats. A vocabulary of 51865 entries makes the model
// multilingual, so "-l it" and
// "-l auto" are taken as they are; only the first few entries are written, whisper.cpp names the
// rest itself.
#include "whisper_model.hpp"

#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace morfanto::test {
namespace {

constexpr std::int32_t kVocabulary = 51865;
constexpr std::int32_t kAudioContext = 1500;  // 30 s of audio after the encoder's stride of 2
constexpr std::int32_t kMels = 80;
constexpr std::int32_t kFftBins = 201;  // 1 + 400 / 2
constexpr std::int32_t kWordToken = 1;
constexpr std::int32_t kEndOfText = 50257;                // in a multilingual vocabulary
constexpr std::int32_t kLastTimestamp = kVocabulary - 1;  // <|30.00|>

class ModelWriter {
 public:
  ModelWriter(const std::string& path, std::uint32_t seed)
      : out_(path, std::ios::binary | std::ios::trunc), random_(seed) {
    if (!out_) throw std::runtime_error("cannot create " + path);
  }

  void i32(std::int32_t value) { out_.write(reinterpret_cast<const char*>(&value), 4); }
  void floats(const std::vector<float>& values) {
    out_.write(reinterpret_cast<const char*>(values.data()),
               static_cast<std::streamsize>(values.size() * sizeof(float)));
  }
  void text(const std::string& value) {
    i32(static_cast<std::int32_t>(value.size()));
    out_.write(value.data(), static_cast<std::streamsize>(value.size()));
  }

  std::vector<float> noise(std::size_t count, float scale) {
    std::normal_distribution<float> normal(0.0f, scale);
    std::vector<float> values(count);
    for (float& v : values) v = normal(random_);
    return values;
  }

  // `dims` fastest first, as ggml counts them.
  void tensor(const std::string& name, std::vector<std::int32_t> dims,
              const std::vector<float>& data, bool half = false) {
    i32(static_cast<std::int32_t>(dims.size()));
    i32(static_cast<std::int32_t>(name.size()));
    i32(half ? 1 : 0);
    for (const std::int32_t d : dims) i32(d);
    out_.write(name.data(), static_cast<std::streamsize>(name.size()));
    if (!half) return floats(data);
    std::vector<std::uint16_t> halves(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) halves[i] = to_half(data[i]);
    out_.write(reinterpret_cast<const char*>(halves.data()),
               static_cast<std::streamsize>(halves.size() * 2));
  }
  void random_tensor(const std::string& name, std::vector<std::int32_t> dims) {
    tensor(name, dims, noise(count_of(dims), 0.05f));
  }
  void random_weights(const std::string& name, std::vector<std::int32_t> dims) {
    tensor(name, dims, noise(count_of(dims), 0.05f), true);
  }
  void constant_tensor(const std::string& name, std::int32_t size, float value) {
    tensor(name, {size}, std::vector<float>(static_cast<std::size_t>(size), value));
  }

  void finish() {
    out_.flush();
    if (!out_) throw std::runtime_error("cannot write the model");
  }

 private:
  static std::size_t count_of(const std::vector<std::int32_t>& dims) {
    std::size_t count = 1;
    for (const std::int32_t d : dims) count *= static_cast<std::size_t>(d);
    return count;
  }

  // IEEE half precision, truncated; the weights are small normal numbers or zero.
  static std::uint16_t to_half(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000);
    const int exponent = static_cast<int>((bits >> 23) & 0xff) - 127 + 15;
    if (exponent <= 0) return sign;            // too small for a normal half: zero
    if (exponent >= 31) return sign | 0x7bff;  // the largest finite half
    return sign | static_cast<std::uint16_t>(exponent << 10) |
           static_cast<std::uint16_t>((bits >> 13) & 0x3ff);
  }

  std::ofstream out_;
  std::mt19937 random_;
};

// Layer norm, attention and feed-forward of one block, under `prefix` ("encoder.blocks.0.").
void write_block(ModelWriter& w, const std::string& prefix, const std::string& attention,
                 std::int32_t state) {
  w.constant_tensor(prefix + attention + "_ln.weight", state, 1.0f);
  w.constant_tensor(prefix + attention + "_ln.bias", state, 0.0f);
  w.random_weights(prefix + attention + ".query.weight", {state, state});
  w.random_tensor(prefix + attention + ".query.bias", {state});
  w.random_weights(prefix + attention + ".key.weight", {state, state});
  w.random_weights(prefix + attention + ".value.weight", {state, state});
  w.random_tensor(prefix + attention + ".value.bias", {state});
  w.random_weights(prefix + attention + ".out.weight", {state, state});
  w.random_tensor(prefix + attention + ".out.bias", {state});
}

void write_feed_forward(ModelWriter& w, const std::string& prefix, std::int32_t state) {
  w.constant_tensor(prefix + "mlp_ln.weight", state, 1.0f);
  w.constant_tensor(prefix + "mlp_ln.bias", state, 0.0f);
  w.random_weights(prefix + "mlp.0.weight", {state, 4 * state});
  w.random_tensor(prefix + "mlp.0.bias", {4 * state});
  w.random_weights(prefix + "mlp.2.weight", {4 * state, state});
  w.random_tensor(prefix + "mlp.2.bias", {state});
}

}  // namespace

void write_whisper_model(const std::string& path, const WhisperModelShape& shape) {
  ModelWriter w(path, shape.seed);
  const std::int32_t state = shape.state;

  w.i32(0x67676d6c);  // "ggml"
  for (const std::int32_t value :
       {kVocabulary, kAudioContext, state, shape.heads, shape.audio_layers, shape.text_context,
        state, shape.heads, shape.text_layers, kMels, 1 /* mostly 16-bit floats */})
    w.i32(value);

  w.i32(kMels);
  w.i32(kFftBins);
  std::vector<float> filters = w.noise(static_cast<std::size_t>(kMels * kFftBins), 0.01f);
  for (float& f : filters) f = f < 0 ? -f : f;
  w.floats(filters);

  // " " must exist: whisper.cpp suppresses it at the start of every window.
  const std::vector<std::string> words = {" ", whisper_model_word, " mondo", " a", " tutti", ".",
                                          ","};
  w.i32(static_cast<std::int32_t>(words.size()));
  for (const std::string& word : words) w.text(word);

  w.random_tensor("encoder.positional_embedding", {state, kAudioContext});
  w.random_weights("encoder.conv1.weight", {3, kMels, state});
  w.random_tensor("encoder.conv1.bias", {1, state});
  w.random_weights("encoder.conv2.weight", {3, state, state});
  w.random_tensor("encoder.conv2.bias", {1, state});
  w.constant_tensor("encoder.ln_post.weight", state, 1.0f);
  w.constant_tensor("encoder.ln_post.bias", state, 0.0f);
  for (int i = 0; i < shape.audio_layers; ++i) {
    const std::string prefix = "encoder.blocks." + std::to_string(i) + ".";
    write_feed_forward(w, prefix, state);
    write_block(w, prefix, "attn", state);
  }

  // The final layer norm outputs its bias whatever comes in, so the logits are the token
  // embeddings times that bias, the same at every step. With whisper.cpp's rules for timestamps
  // and the first token, the highest logits give each window: the word (end of text and late
  // timestamps are not allowed first), the window's last timestamp twice (a timestamp outweighs
  // every text token; a pair closes the segment), then end of text. So the first decoding at
  // temperature 0 succeeds and moves on by a whole window: no fallbacks, little work.
  const std::vector<float> bias = w.noise(static_cast<std::size_t>(state), 1.0f);
  float length_squared = 0;
  for (const float b : bias) length_squared += b * b;
  std::vector<float> embedding = w.noise(static_cast<std::size_t>(kVocabulary) * state, 0.01f);
  const auto give_logit = [&](std::int32_t token, float logit) {
    for (int i = 0; i < state; ++i)
      embedding[static_cast<std::size_t>(token) * state + i] = bias[i] * logit / length_squared;
  };
  give_logit(kLastTimestamp, 44.0f);
  give_logit(kEndOfText, 40.0f);
  give_logit(kWordToken, 36.0f);

  w.random_tensor("decoder.positional_embedding", {state, shape.text_context});
  w.tensor("decoder.token_embedding.weight", {state, kVocabulary}, embedding, true);
  w.constant_tensor("decoder.ln.weight", state, 0.0f);
  w.tensor("decoder.ln.bias", {state}, bias);
  for (int i = 0; i < shape.text_layers; ++i) {
    const std::string prefix = "decoder.blocks." + std::to_string(i) + ".";
    write_feed_forward(w, prefix, state);
    write_block(w, prefix, "attn", state);
    write_block(w, prefix, "cross_attn", state);
  }
  w.finish();
}

}  // namespace morfanto::test
