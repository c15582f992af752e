// The bounded error tail, and large outputs on both streams at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/text.hpp"
#include "procs/tests/run_helpers.hpp"

namespace morfanto::test {

using namespace procs;
namespace {

std::string repeat(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Writes bytes to a temporary file that is removed with this object.
struct TempFile {
  std::filesystem::path path;
  explicit TempFile(const std::string& bytes)
      : path(std::filesystem::temp_directory_path() /
             ("morfanto-procs-tail-" + fresh_id(std::to_string(::getpid())))) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~TempFile() { std::filesystem::remove(path); }
};

TEST(TailTest, ACutInsideACharacterMovesToTheNextCharacter) {
  // One segment well past the limit; the cut keeps at most 32000 bytes, starting on a whole
  // character, so an n-byte character leaves floor(31999 / n) characters before the final LF.
  for (const std::string character : {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    SCOPED_TRACE(character);
    const TempFile errors(repeat(character, 81000 / character.size()) + "\n");
    const RunOutcome outcome =
        run(shell(fresh_id("tail"), "exec cat \"$1\" >&2", {errors.path.string()}));
    const RunSuccess* success = success_of(outcome);
    ASSERT_NE(success, nullptr) << *failure_text(outcome);
    const std::string& tail = success->error_tail;
    EXPECT_LE(tail.size(), 32000u);
    EXPECT_TRUE(is_valid_utf8(tail));
    EXPECT_EQ(tail, repeat(character, 31999 / character.size()) + "\n");
  }
}

TEST(TailTest, ALongFailingErrorStreamStillEndsWithItsLastLines) {
  // About 130 kB of numbered lines: the tail is cut twice and keeps the end.
  const RunOutcome outcome = run(shell(fresh_id("long-fail"),
                                       "i=1; while [ $i -le 12000 ]; do echo \"riga $i\" >&2; "
                                       "i=$((i+1)); done; exit 2"));
  const std::string* text = failure_text(outcome);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text, "riga 11997\nriga 11998\nriga 11999\nriga 12000");
}

enum class Mode { Lines, Bytes, Segments };

TEST(TailTest, AMegabyteOnBothStreamsAtOnceDoesNotBlockInAnyMode) {
  const char* script =
      "i=0; while [ $i -lt 1000 ]; do printf '%1000s\\n' o; printf '%1000s\\n' e >&2; "
      "i=$((i+1)); done";
  for (const Mode mode : {Mode::Lines, Mode::Bytes, Mode::Segments}) {
    SCOPED_TRACE(static_cast<int>(mode));
    std::size_t lines = 0, segments = 0;
    bool unexpected_text = false;
    RunRequest request = shell(fresh_id("both"), script);
    if (mode == Mode::Lines)
      request.on_output_line = [&](const std::string& line) {
        ++lines;
        unexpected_text |= line != "o";
      };
    if (mode == Mode::Segments)
      request.on_error_segment = [&](const std::string& segment) {
        ++segments;
        unexpected_text |= segment != "e";
      };
    BackgroundRun both(request);
    const std::optional<RunOutcome> outcome = both.wait(std::chrono::seconds(120));
    ASSERT_TRUE(outcome.has_value()) << "the run did not end";
    const RunSuccess* success = success_of(*outcome);
    ASSERT_NE(success, nullptr) << *failure_text(*outcome);

    EXPECT_FALSE(unexpected_text);
    EXPECT_EQ(lines, mode == Mode::Lines ? 1000u : 0u);
    EXPECT_EQ(segments, mode == Mode::Segments ? 1000u : 0u);
    EXPECT_EQ(success->output.size(), mode == Mode::Lines ? 0u : 1001000u);
    const std::string& tail = success->error_tail;
    EXPECT_LE(tail.size(), 64000u + 1001u);
    EXPECT_GE(tail.size(), 32000u);
    EXPECT_EQ(tail.substr(tail.size() - 2), "e\n");
  }
}

}  // namespace
}  // namespace morfanto::test
