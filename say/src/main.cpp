// morfanto-say: speaks a text file into a sound file with espeak-ng, with the command line of the
// system speech tool it stands in for:
//   morfanto-say -v ?                                    lists the voices
//   morfanto-say [-v NAME] [-r WPM] -o OUTPUT -f FILE    speaks FILE's UTF-8 text into OUTPUT
// OUTPUT's extension picks the format: ".aiff"/".aif" (AIFF) or ".wav". On failure it prints one
// line on standard error and exits with status 1.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_size_limit.hpp"
#include "common/whole_file.hpp"
#include "say_error.hpp"
#include "say_options.hpp"
#include "sound_file.hpp"
#include "speech.hpp"
#include "voice_catalog.hpp"

namespace {

using morfanto::say::SayError;

std::string read_text_file(const std::string& path) {
  std::string text;
  if (const morfanto::Status read = morfanto::read_whole_file(path, text); !read)
    throw SayError("Impossibile leggere " + path + ": " + read.error().message());
  return text;
}

// A file that cannot be written whole is left as it was.
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const morfanto::Status written = morfanto::write_whole_file(path, data); !written)
    throw SayError("Impossibile scrivere " + path + ": " + written.error().message());
}

void list_voices() {
  morfanto::say::Speech speech;
  const std::string listing = morfanto::say::voice_listing(morfanto::say::installed_voices());
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  if (std::fflush(stdout) != 0) throw SayError("Impossibile scrivere l'elenco delle voci");
}

void speak(const morfanto::say::SayOptions& options) {
  const auto format = morfanto::say::format_for_path(options.output);
  if (!format) throw SayError("Formato audio non supportato (usa .aiff o .wav): " + options.output);
  const std::string text = read_text_file(options.text_file);

  morfanto::say::Speech speech;
  if (options.voice) {
    const auto voice = morfanto::say::find_voice(morfanto::say::installed_voices(), *options.voice);
    if (!voice) throw SayError("Voce non trovata: " + *options.voice);
    speech.use_voice(*voice);
  } else {
    speech.use_default_voice();
  }
  if (options.words_per_minute) speech.set_words_per_minute(*options.words_per_minute);
  const std::vector<std::int16_t> samples = speech.speak(text);
  write_file(options.output, morfanto::say::encode_sound(*format, samples, speech.sample_rate()));
}

// Exactly one line, whatever a path in the message holds.
void print_error_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // The sound file is replaced whole: past a file-size limit the write fails and leaves no part.
  morfanto::fail_writes_past_file_size_limit();
  try {
    const auto options =
        morfanto::say::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (options.list_voices)
      list_voices();
    else
      speak(options);
    return 0;
  } catch (const SayError& e) {
    print_error_line(e.what());
  } catch (const std::exception& e) {
    print_error_line(std::string("Errore interno della sintesi vocale: ") + e.what());
  }
  return 1;
}
