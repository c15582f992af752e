/*
 * Checks encode_sound byte by byte for the AIFF and WAV headers around three 16-bit mono samples.
 * It also checks which format format_for_path picks from a path's extension.
 */
#include "sound_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morfanto::say {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Copies count bytes starting at from. Callers keep from + count within the file, whose size is
// asserted first.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<long>(from),
               bytes.begin() + static_cast<long>(from + count));
}

const std::vector<std::int16_t> kSamples = {1, -2, 0x1234};

TEST(SoundFile, AiffHasBigEndianChunksAndExtendedRate) {
  const Bytes file = encode_sound(SoundFormat::Aiff, kSamples, 22050);
  // 54 header bytes plus 3 samples of 2 bytes each.
  ASSERT_EQ(file.size(), 54u + 6u);
  EXPECT_EQ(slice(file, 0, 4), bytes_of("FORM"));
  EXPECT_EQ(slice(file, 4, 4), (Bytes{0, 0, 0, 52}));  // everything after the size field
  EXPECT_EQ(slice(file, 8, 4), bytes_of("AIFF"));
  EXPECT_EQ(slice(file, 12, 4), bytes_of("COMM"));
  // The COMM data is 18 bytes: channels 2, frames 4, bits 2, rate 10.
  EXPECT_EQ(slice(file, 16, 4), (Bytes{0, 0, 0, 18}));
  EXPECT_EQ(slice(file, 20, 2), (Bytes{0, 1}));        // channels
  EXPECT_EQ(slice(file, 22, 4), (Bytes{0, 0, 0, 3}));  // frames
  EXPECT_EQ(slice(file, 26, 2), (Bytes{0, 16}));       // bits
  // 22050 as an 80-bit extended number.
  EXPECT_EQ(slice(file, 28, 10), (Bytes{0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(slice(file, 38, 4), bytes_of("SSND"));
  // The SSND size of 14 is the 8 bytes of offset and block size at 46 plus the 6 sample bytes.
  EXPECT_EQ(slice(file, 42, 4), (Bytes{0, 0, 0, 14}));
  EXPECT_EQ(slice(file, 46, 8), (Bytes(8, 0)));
  // Samples are big-endian: 1 is 00 01, -2 in two's complement is FF FE, and 0x1234 is 12 34.
  EXPECT_EQ(slice(file, 54, 6), (Bytes{0x00, 0x01, 0xFF, 0xFE, 0x12, 0x34}));
}

// 22050 lies between 2^14 and 2^15, so its exponent is 16383 + 14 = 0x400D. 44100 gets one more,
// 0x400E, and 8000, under 2^13, gets 0x400B. In each case the value's bits are left-aligned in the
// mantissa.
TEST(SoundFile, AiffRateOfOtherValues) {
  // 44100 and 8000 as 80-bit extended numbers, as other AIFF writers store them.
  EXPECT_EQ(slice(encode_sound(SoundFormat::Aiff, {}, 44100), 28, 10),
            (Bytes{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(slice(encode_sound(SoundFormat::Aiff, {}, 8000), 28, 10),
            (Bytes{0x40, 0x0B, 0xFA, 0x00, 0, 0, 0, 0, 0, 0}));
}

TEST(SoundFile, WavIsLittleEndianPcm) {
  const Bytes file = encode_sound(SoundFormat::Wav, kSamples, 22050);
  ASSERT_EQ(file.size(), 44u + 6u);
  EXPECT_EQ(slice(file, 0, 4), bytes_of("RIFF"));
  // The RIFF size of 42 is the 50-byte file less the 8 bytes of "RIFF" and the size field.
  EXPECT_EQ(slice(file, 4, 4), (Bytes{42, 0, 0, 0}));
  EXPECT_EQ(slice(file, 8, 8), bytes_of("WAVEfmt "));
  EXPECT_EQ(slice(file, 16, 4), (Bytes{16, 0, 0, 0}));
  EXPECT_EQ(slice(file, 20, 4), (Bytes{1, 0, 1, 0}));        // PCM, mono
  EXPECT_EQ(slice(file, 24, 4), (Bytes{0x22, 0x56, 0, 0}));  // 22050
  EXPECT_EQ(slice(file, 28, 4), (Bytes{0x44, 0xAC, 0, 0}));  // 44100 bytes a second
  EXPECT_EQ(slice(file, 32, 4), (Bytes{2, 0, 16, 0}));       // frame size, bits
  EXPECT_EQ(slice(file, 36, 8), (Bytes{'d', 'a', 't', 'a', 6, 0, 0, 0}));
  // The same three samples, little-endian.
  EXPECT_EQ(slice(file, 44, 6), (Bytes{0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12}));
}

TEST(SoundFile, FormatFollowsTheExtension) {
  const struct {
    const char* path;
    std::optional<SoundFormat> format;
  } cases[] = {
      {"/tmp/voce.aiff", SoundFormat::Aiff},
      {"voce.AIF", SoundFormat::Aiff},
      {"a.b/voce.Wav", SoundFormat::Wav},
      {"voce.mp3", std::nullopt},
      {"voce", std::nullopt},
      {"cartella.wav/voce", std::nullopt},
      {"voce.aiff.m4a", std::nullopt},
  };
  // Only the final path element's last extension counts, in any letter case. A dot in a folder
  // name, or an earlier extension such as ".aiff" in "voce.aiff.m4a", does not decide the format.
  for (const auto& c : cases) EXPECT_EQ(format_for_path(c.path), c.format) << c.path;
}

}  // namespace
}  // namespace morfanto::say
