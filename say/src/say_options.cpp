/*
 * Turns the arguments after the program name into SayOptions, taken as pairs of a flag (-v, -r, -o
 * or -f) and its value; a repeated flag keeps the later value. "-v ?" asks for the voice list and
 * then needs no -o or -f. A rate is stored already rounded and held to espeak-ng's range.
 */
#include "say_options.hpp"

#include <espeak-ng/speak_lib.h>

#include <charconv>
#include <cmath>

#include "say_error.hpp"

namespace morfanto::say {
namespace {

double parse_rate(const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto [stop, error] = std::from_chars(begin, end, value);
  // from_chars must take the whole text: "180x" stops before the x, and empty text, inf and nan
  // are refused too.
  if (error != std::errc() || stop != end || begin == end || !std::isfinite(value))
    throw SayError("Velocità non valida: " + text);
  return value;
}

}  // namespace

// Values are held to the range before rounding; inside it, 150.5 rounds away from zero to 151.
int held_words_per_minute(double words_per_minute) {
  if (words_per_minute < espeakRATE_MINIMUM) return espeakRATE_MINIMUM;
  if (words_per_minute > espeakRATE_MAXIMUM) return espeakRATE_MAXIMUM;
  return static_cast<int>(std::lround(words_per_minute));
}

SayOptions parse_options(const std::vector<std::string>& arguments) {
  SayOptions options;
  bool have_output = false, have_text_file = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& flag = arguments[i];
    if (flag != "-v" && flag != "-r" && flag != "-o" && flag != "-f")
      throw SayError("Opzione sconosciuta: " + flag);
    if (i + 1 >= arguments.size()) throw SayError("Manca il valore dell'opzione " + flag);
    const std::string& value = arguments[++i];
    if (flag == "-v") {
      options.voice = value;
    } else if (flag == "-r") {
      options.words_per_minute = held_words_per_minute(parse_rate(value));
    } else if (flag == "-o") {
      options.output = value;
      have_output = true;
    } else {
      options.text_file = value;
      have_text_file = true;
    }
  }
  // This is checked after the loop, so "-v ?" lists the voices wherever it appears, ignoring any
  // -o, -f or -r also given.
  if (options.voice == "?") {
    options.list_voices = true;
    return options;
  }
  if (!have_output) throw SayError("Manca il file audio da scrivere (opzione -o)");
  if (!have_text_file) throw SayError("Manca il file con il testo da leggere (opzione -f)");
  return options;
}

}  // namespace morfanto::say
