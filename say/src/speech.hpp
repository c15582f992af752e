// espeak-ng in synchronous mode: text in, 16-bit mono samples out, all in this process.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/quiet_stderr.hpp"
#include "voice_catalog.hpp"

namespace morfanto::say {

class Speech {
 public:
  // Loads espeak-ng's data; throws SayError when it cannot. Standard error is silenced while it
  // lives.
  Speech();
  ~Speech();
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  void use_voice(const VoiceEntry& voice);
  // espeak-ng's own default voice.
  void use_default_voice();
  void set_words_per_minute(int words_per_minute);
  std::vector<std::int16_t> speak(std::string_view utf8_text);
  std::uint32_t sample_rate() const;

 private:
  // espeak-ng prints notes of its own on standard error (a dictionary that is not complete, say);
  // the tool's only line there is its own error message.
  QuietStderr quiet_stderr_;
};

}  // namespace morfanto::say
