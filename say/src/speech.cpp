#include "speech.hpp"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <string>

#include "say_error.hpp"

namespace morfanto::say {
namespace {

// espeak-ng hands samples to one global callback; one synthesis runs at a time.
std::vector<std::int16_t>* collected = nullptr;

int collect_samples(short* samples, int count, espeak_EVENT*) {
  if (samples != nullptr && count > 0 && collected != nullptr)
    collected->insert(collected->end(), samples, samples + count);
  return 0;
}

// espeak-ng's message for a status, on one line.
std::string status_text(espeak_ng_STATUS status) {
  char buffer[512] = {};
  espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
  std::string text = buffer;
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

void check(espeak_ng_STATUS status, const std::string& what) {
  if (status != ENS_OK) throw SayError(what + ": " + status_text(status));
}

}  // namespace

Speech::Speech() {
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
  espeak_ng_ClearErrorContext(&context);
  check(status, "Impossibile avviare la sintesi vocale");
  check(espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr),
        "Impossibile avviare la sintesi vocale");
  espeak_SetSynthCallback(collect_samples);
}

Speech::~Speech() { espeak_ng_Terminate(); }

void Speech::use_voice(const VoiceEntry& voice) {
  // By name espeak-ng finds the voice file in any of its voice folders; by file it does not.
  check(espeak_ng_SetVoiceByName(voice.identifier.c_str()),
        "Impossibile caricare la voce " + voice.name);
}

void Speech::use_default_voice() {
  check(espeak_ng_SetVoiceByName("en"), "Impossibile caricare la voce predefinita");
}

void Speech::set_words_per_minute(int words_per_minute) {
  check(espeak_ng_SetParameter(espeakRATE, words_per_minute, 0),
        "Impossibile impostare la velocità");
}

std::vector<std::int16_t> Speech::speak(std::string_view utf8_text) {
  std::vector<std::int16_t> samples;
  if (utf8_text.empty()) return samples;
  const std::string text(utf8_text);  // espeak-ng reads up to a NUL
  collected = &samples;
  espeak_ng_STATUS status = espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                 espeakCHARS_UTF8, nullptr, nullptr);
  if (status == ENS_OK) status = espeak_ng_Synchronize();
  collected = nullptr;
  check(status, "Sintesi vocale non riuscita");
  return samples;
}

std::uint32_t Speech::sample_rate() const {
  return static_cast<std::uint32_t>(espeak_ng_GetSampleRate());
}

}  // namespace morfanto::say
