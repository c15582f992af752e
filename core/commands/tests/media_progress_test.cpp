/*
 * Checks how ffmpeg -progress lines and decimal numbers are parsed, and what ffmpeg_progress
 * forwards to a Channel. Tables of cases call progress_seconds and parse_decimal directly. A
 * recording channel then captures the JSON values that ffmpeg_progress sends for a sequence of
 * lines, including when every send throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "commands/media/decimal.hpp"
#include "commands/media/ffmpeg_progress.hpp"

namespace morfanto::test {

using namespace commands::media;
namespace {

// This is expected both for the literal inf and for exponents too large for a double, such as
// 1e400, which overflow instead of being rejected.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Only the two keys out_time_ms and out_time_us are read, and both are read as microseconds, so
// 2500000 gives 2.5 s under either key. Negative numbers, NaN, blanks, trailing text and other
// keys all give nullopt.
TEST(ProgressSeconds, ReadsBothMicrosecondKeys) {
  const struct {
    const char* line;
    std::optional<double> seconds;
  } cases[] = {
      {"out_time_ms=2500000", 2.5},
      {"out_time_us=2500000", 2.5},
      {"out_time_us=0", 0.0},
      {"out_time_us=1.5e6", 1.5},
      {"out_time_us=+250000", 0.25},
      {"out_time_us=inf", kInfinity},
      {"out_time_us=1e400", kInfinity},
      {"out_time=00:00:02.500000", std::nullopt},
      {"out_time_us=N/A", std::nullopt},
      {"out_time_us=-23220", std::nullopt},
      {"out_time_us=", std::nullopt},
      {"out_time_us", std::nullopt},
      {"out_time_us=nan", std::nullopt},
      {"out_time_us= 5", std::nullopt},
      {"out_time_us=5 ", std::nullopt},
      {"out_time_us=5x", std::nullopt},
      {"out_time_us=--5", std::nullopt},
      {"total_size=2500000", std::nullopt},
      {"xout_time_us=2500000", std::nullopt},
      {"progress=continue", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(progress_seconds(c.line), c.seconds) << c.line;
}

TEST(ParseDecimal, ActsLikeAFloatParser) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12", 12.0},
      {"-12.5", -12.5},
      {"+0.5", 0.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1E3", 1000.0},
      {"1e-3", 0.001},
      {"INF", kInfinity},
      {"-infinity", -kInfinity},
      {"1e999", kInfinity},
      {"-1e999", -kInfinity},
      {"1e-999", 0.0},
      {"0.000001e-999", 0.0},

      {"", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"1e", std::nullopt},
      {"0x10", std::nullopt},
      {"1,5", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<double> parsed = parse_decimal(c.text);
    // Presence is compared first, so a parse that wrongly fails stops before any value is
    // dereferenced. NaN is checked on its own because it never equals itself.
    ASSERT_EQ(parsed.has_value(), c.value.has_value()) << c.text;
    if (parsed) {
      EXPECT_DOUBLE_EQ(*parsed, *c.value) << c.text;
    }
  }
  EXPECT_TRUE(std::isnan(*parse_decimal("NaN")));
}

class RecordingChannel : public Channel {
 public:
  // The message is recorded before the throw, so a test can count the sends that were attempted
  // even when they failed.
  void send(const Json& message) override {
    messages.push_back(message);
    if (fail) throw std::runtime_error("channel closed");
  }
  std::vector<Json> messages;
  bool fail = false;
};

TEST(FfmpegProgress, SendsSecondsAndInfinityAsNull) {
  RecordingChannel channel;
  for (const char* line : {"frame=10", "out_time_us=1000000", "out_time_ms=N/A",
                           "out_time_ms=2000000", "out_time_us=inf"})
    ffmpeg_progress(channel, line);
  // Five lines give three messages. frame=10 and out_time_ms=N/A send nothing, the microsecond
  // values send 1.0 and 2.0, and infinity arrives as JSON null.
  ASSERT_EQ(channel.messages.size(), 3u);
  EXPECT_EQ(channel.messages[0], Json(1.0));
  EXPECT_EQ(channel.messages[1], Json(2.0));
  EXPECT_TRUE(channel.messages[2].is_null());
}

TEST(FfmpegProgress, AFailedSendIsIgnored) {
  RecordingChannel channel;
  channel.fail = true;
  EXPECT_NO_THROW(ffmpeg_progress(channel, "out_time_us=1000000"));
  EXPECT_NO_THROW(ffmpeg_progress(channel, "out_time_us=2000000"));
  // Both sends were attempted, so the first exception neither escaped nor stopped the second call.
  EXPECT_EQ(channel.messages.size(), 2u);
}

}  // namespace
}  // namespace morfanto::test
