// morfanto-say: speaks a text file into a sound file with espeak-ng, with the command line of the
// system speech tool it stands in for:
//   morfanto-say -v ?                                    lists the voices
//   morfanto-say [-v NAME] [-r WPM] -o OUTPUT -f FILE    speaks FILE's UTF-8 text into OUTPUT
// OUTPUT's extension picks the format: ".aiff"/".aif" (AIFF) or ".wav". On failure it prints one
// line on standard error and exits with status 1.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "say_error.hpp"
#include "say_options.hpp"
#include "sound_file.hpp"
#include "speech.hpp"
#include "voice_catalog.hpp"

namespace {

using morfanto::say::SayError;

std::string read_text_file(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw SayError("Impossibile leggere " + path + ": " + std::strerror(errno));
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      throw SayError("Impossibile leggere " + path + ": " + std::strerror(error));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

// A file that could not be written whole is removed.
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw SayError("Impossibile scrivere " + path + ": " + std::strerror(errno));
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    unlink(path.c_str());
    throw SayError("Impossibile scrivere " + path + ": " + std::strerror(error));
  }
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
