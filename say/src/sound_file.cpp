/*
 * Builds a whole AIFF or WAV file in memory from 16-bit mono samples. format_for_path picks the
 * format from the path's extension. encode_sound first refuses sample counts whose data would not
 * fit the formats' 32-bit size fields. It then passes the samples to one of two encoders, which
 * write the header chunks and then the data in their format's byte order.
 */
#include "sound_file.hpp"

#include <bit>
#include <string>

#include "common/path.hpp"
#include "say_error.hpp"

namespace morfanto::say {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low size bytes of value, most significant first: put_be(out, 18, 4) gives 00 00 00
// 12.
void put_be(Bytes& out, std::uint64_t value, int size) {
  for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_le(Bytes& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The literal holds four letters and a NUL; only the four letters are written.
void put_tag(Bytes& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

// AIFF stores the sample rate as an 80-bit IEEE 754 extended number: sign and 15-bit exponent,
// then a 64-bit mantissa with an explicit integer bit.
void put_extended(Bytes& out, std::uint32_t value) {
  // Zero has no top bit; ten zero bytes encode +0.
  if (value == 0) {
    out.insert(out.end(), 10, 0);
    return;
  }
  // Example: 22050 has bit_width 15, so top_bit is 14 and the exponent is 16383 + 14 = 16397. The
  // mantissa is 22050 shifted left by 49, which puts its top bit in bit 63, the explicit integer
  // bit. The sign stays 0 because the value is unsigned.
  const int top_bit = std::bit_width(value) - 1;
  put_be(out, 16383 + top_bit, 2);
  put_be(out, static_cast<std::uint64_t>(value) << (63 - top_bit), 8);
}

Bytes encode_aiff(std::span<const std::int16_t> samples, std::uint32_t sample_rate) {
  const std::uint64_t data_size = 2 * static_cast<std::uint64_t>(samples.size());
  Bytes out;
  out.reserve(54 + data_size);
  put_tag(out, "FORM");
  // The FORM size counts everything after its own field: the "AIFF" tag, COMM's 8-byte header and
  // 18-byte body, and SSND's header, offset, block size and data. The whole file is 8 bytes more,
  // 54 + data_size.
  put_be(out, 4 + (8 + 18) + (8 + 8 + data_size), 4);
  put_tag(out, "AIFF");
  put_tag(out, "COMM");
  put_be(out, 18, 4);
  put_be(out, 1, 2);  // mono
  // Number of sample frames; with one channel this equals the number of samples.
  put_be(out, samples.size(), 4);
  put_be(out, 16, 2);
  put_extended(out, sample_rate);
  put_tag(out, "SSND");
  put_be(out, 8 + data_size, 4);
  put_be(out, 0, 4);  // offset
  put_be(out, 0, 4);  // block size
  // The cast keeps the two's-complement bits, so -1 is written as FF FF.
  for (const std::int16_t sample : samples) put_be(out, static_cast<std::uint16_t>(sample), 2);
  return out;
}

Bytes encode_wav(std::span<const std::int16_t> samples, std::uint32_t sample_rate) {
  const std::uint64_t data_size = 2 * static_cast<std::uint64_t>(samples.size());
  Bytes out;
  out.reserve(44 + data_size);
  put_tag(out, "RIFF");
  // The sum is the "WAVE" tag plus the fmt and data chunks with their headers; the whole file is 8
  // bytes more, 44 + data_size.
  put_le(out, 4 + (8 + 16) + (8 + data_size), 4);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_le(out, 16, 4);
  put_le(out, 1, 2);  // PCM
  put_le(out, 1, 2);  // mono
  put_le(out, sample_rate, 4);
  put_le(out, 2 * static_cast<std::uint64_t>(sample_rate), 4);  // bytes per second
  put_le(out, 2, 2);                                            // bytes per frame
  put_le(out, 16, 2);
  put_tag(out, "data");
  put_le(out, data_size, 4);
  for (const std::int16_t sample : samples) put_le(out, static_cast<std::uint16_t>(sample), 2);
  return out;
}

}  // namespace

std::optional<SoundFormat> format_for_path(std::string_view path) {
  const std::string extension = extension_of(path);
  if (extension == "aiff" || extension == "aif") return SoundFormat::Aiff;
  if (extension == "wav") return SoundFormat::Wav;
  return std::nullopt;
}

std::vector<std::uint8_t> encode_sound(SoundFormat format, std::span<const std::int16_t> samples,
                                       std::uint32_t sample_rate) {
  // Both formats keep sizes in 32 bits; the largest header is 54 bytes.
  if (2 * static_cast<std::uint64_t>(samples.size()) > 0xFFFFFFFFull - 54)
    throw SayError("Il testo è troppo lungo per un solo file audio");
  // Any format other than Aiff is written as WAV.
  return format == SoundFormat::Aiff ? encode_aiff(samples, sample_rate)
                                     : encode_wav(samples, sample_rate);
}

}  // namespace morfanto::say
