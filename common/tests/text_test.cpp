// Lossy UTF-8 decoding, Unicode trimming and splitting, system error texts and Base64.
#include "common/text.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "common/base64.hpp"

namespace morfanto {
namespace {

// U+FFFD is EF BF BD. Overlong C0 AF, the surrogate ED A0 80 and F4 90 80 80 fail at the second
// byte's allowed range, so every byte is replaced alone; the truncated but valid prefix E2 82
// becomes one replacement.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpart) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},  // truncated three-byte sequence: one U+FFFD
      {"\xE2\x82"
       "A",
       "\xEF\xBF\xBD"
       "A"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong: each byte invalid
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out) << testing::PrintToString(c.in);
    // Input is valid exactly when lossy decoding leaves it unchanged.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}

// No-break space and ideographic space count as white space; one inside the text stays.
TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"  a b \t\r\n", "a b"},
      {"\xC2\xA0x\xE3\x80\x80", "x"},  // no-break space, ideographic space
      {"\xE2\x80\x83 mid\xC2\xA0"
       "dle \xE2\x80\xA8",
       "mid\xC2\xA0"
       "dle"},
      {"\r", ""},
      {"", ""},
      {"\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x"},  // zero-width space is not White_Space
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out);
}

// Pieces are cut at runs of any Unicode white space; input of only white space gives no piece.
TEST(TakeWhiteSpacePiece, CutsAtRunsOfUnicodeWhiteSpace) {
  const struct {
    std::string in;
    std::vector<std::string_view> out;
  } cases[] = {
      {"0.1 0.2\t 0.3", {"0.1", "0.2", "0.3"}},
      {"  a\xC2\xA0\xE2\x80\x83"
       "b\xE3\x80\x80",
       {"a", "b"}},
      {"\xE2\x80\x8Bx y", {"\xE2\x80\x8Bx", "y"}},  // zero-width space is part of a word
      {" \n ", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::string_view rest = c.in;
    std::vector<std::string_view> pieces;
    // The loop ends at the first empty piece, which comes only once nothing but white space is
    // left.
    for (auto piece = take_white_space_piece(rest); !piece.empty();
         piece = take_white_space_piece(rest)) {
      pieces.push_back(piece);
    }
    EXPECT_EQ(pieces, c.out) << c.in;
    // After the last piece, what is left holds white space at most.
    EXPECT_EQ(trim_white_space(rest), "") << c.in;
  }
}

// The expected message is glibc's untranslated text, so this relies on a locale without translated
// messages.
TEST(SystemErrorText, DescribesTheNumberAndNamesIt) {
  EXPECT_EQ(system_error_text(ENOENT), "No such file or directory (os error 2)");
}

// Covers two padding characters, one, none, and the '+' and '/' digits (FB FF gives "+/8=").
TEST(Base64, EncodesAndDecodesTheStandardAlphabet) {
  const struct {
    std::string raw, text;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xFB\xFF", "+/8="}};
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes(c.raw.begin(), c.raw.end());
    EXPECT_EQ(base64_encode(bytes), c.text);
    EXPECT_EQ(base64_decode(c.text), bytes);
  }
  // A length that is not a multiple of four and a character outside the alphabet are both
  // rejected.
  EXPECT_FALSE(base64_decode("Zm9"));
  EXPECT_FALSE(base64_decode("Zm9*"));
}

}  // namespace
}  // namespace morfanto
