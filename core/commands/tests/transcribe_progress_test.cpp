// Progress messages of a transcription: whisper-cli's percentage lines and whole-number texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "commands/transcribe/progress.hpp"
#include "commands/transcribe/whisper_progress.hpp"

namespace morfanto::test {

using namespace commands::transcribe;
namespace {

// One whisper-cli output line and what it should give. A fraction marks that a message is
// expected.
struct ProgressLine {
  std::string line;
  std::optional<double> fraction;  // nothing: no message
  std::string message;
};

TEST(WhisperProgress, ReadsEveryDigitAfterTheMarker) {
  // All the digits after the first "progress =" are joined and read as a percentage, so "4.5"
  // gives 45 and "5% progress = 6%" gives 56. 100% reports a fraction of 0.99 while the text still
  // shows 100%. A line without digits, or without the marker, gives nothing.
  const ProgressLine cases[] = {
      {"whisper_print_progress_callback: progress =  45%", 0.45, "Trascrizione 45%"},
      {"whisper_print_progress_callback: progress = 100%", 0.99, "Trascrizione 100%"},
      {"progress = 0%", 0.0, "Trascrizione 0%"},
      {"progress = 4.5", 0.45, "Trascrizione 45%"},
      {"step 12 of 30: progress = 7 %", 0.07, "Trascrizione 7%"},
      {"progress = 5% progress = 6%", 0.56, "Trascrizione 56%"},
      {"progress =  %", std::nullopt, ""},
      {"progress: 45%", std::nullopt, ""},
      {"whisper_full_with_state: auto-detected language: it", std::nullopt, ""},
  };
  for (const ProgressLine& c : cases) {
    const std::optional<Progress> progress = whisper_progress_of(c.line);
    ASSERT_EQ(progress.has_value(), c.fraction.has_value()) << c.line;
    if (!progress) continue;
    EXPECT_DOUBLE_EQ(progress->fraction, *c.fraction) << c.line;
    EXPECT_EQ(progress->message, c.message) << c.line;
  }
}

TEST(WhisperProgress, SendsTheRecordAsJsonWithItsKeysInOrder) {
  struct Recorder : Channel {
    std::vector<Json> sent;
    void send(const Json& message) override { sent.push_back(message); }
  } channel;
  // Only the line carrying a percentage sends a message; the other line sends nothing.
  whisper_progress(channel, "progress = 30%");
  whisper_progress(channel, "nessun avanzamento");
  ASSERT_EQ(channel.sent.size(), 1u);
  // The exact dump fixes both the key order, fraction before message, and the fraction 0.3 taken
  // from 30%.
  EXPECT_EQ(channel.sent[0].dump(), R"({"fraction":0.3,"message":"Trascrizione 30%"})");
}

TEST(WhisperProgress, AChannelThatFailsDoesNotStopTheWork) {
  struct Broken : Channel {
    void send(const Json&) override { throw std::runtime_error("canale chiuso"); }
  } channel;
  // send_progress reports a throwing channel as false, and whisper_progress carries on without
  // throwing.
  EXPECT_FALSE(send_progress(channel, {0.5, "x"}));
  EXPECT_NO_THROW(whisper_progress(channel, "progress = 50%"));
}

TEST(WholeNumberText, RoundsToNearestWithTiesToEven) {
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 12.5 gives 12. Other values
  // round to the nearest, so 49.999 gives 50.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},   {2.5, "2"},     {3.5, "4"},   {49.999, "50"},
      {99.4, "99"}, {100.0, "100"}, {12.5, "12"}, {1e6, "1000000"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(whole_number_text(value), text) << value;
}

}  // namespace
}  // namespace morfanto::test
