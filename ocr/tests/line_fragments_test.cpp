/*
 * Tests line_fragments and normalised_box on hand-built lines. Words join with single spaces into
 * one fragment until a gap exceeds twice the line height. A fragment's box is the union of its
 * words' boxes, and its confidence is their mean. Blank words are dropped, and pixel boxes become
 * fractions of the page with the origin at the bottom left.
 */
#include "line_fragments.hpp"

#include <gtest/gtest.h>

namespace morfanto::ocr {
namespace {

// A word on a line whose box runs from y 100 to 120 (height 20, so gaps over 40 split).
RecognisedWord word(std::string text, int left, int right, double confidence = 0.9) {
  // Pixel boxes are left, top, right, bottom; each word sits in rows 102 to 118, inside its line's
  // rows.
  return {{left, 102, right, 118}, std::move(text), confidence};
}

RecognisedLine line(std::vector<RecognisedWord> words) {
  return {{0, 100, 1000, 120}, std::move(words)};
}

std::vector<std::string> texts(const std::vector<Fragment>& fragments) {
  std::vector<std::string> result;
  for (const Fragment& f : fragments) result.push_back(f.text);
  return result;
}

TEST(LineFragments, KeepsWordsWithOrdinaryGapsTogether) {
  const auto fragments = line_fragments(
      line({word("Nome", 10, 80), word("del", 95, 130), word("prodotto", 140, 260)}), 1000, 500);
  EXPECT_EQ(texts(fragments), (std::vector<std::string>{"Nome del prodotto"}));
}

TEST(LineFragments, SplitsOnlyWhereTheGapIsMoreThanTwiceTheLineHeight) {
  // A gap is the next word's left minus the previous word's right: 50 - 10 = 40 stays, 101 - 60 =
  // 41 splits.
  const auto fragments = line_fragments(line({word("a", 0, 10), word("b", 50, 60),  // gap 40
                                              word("c", 101, 110),                  // gap 41
                                              word("d", 120, 130)}),
                                        1000, 500);
  EXPECT_EQ(texts(fragments), (std::vector<std::string>{"a b", "c d"}));
}

TEST(LineFragments, UnitesBoxesAndAveragesConfidence) {
  RecognisedWord tall = word("Prezzo", 600, 700, 0.5);
  tall.box.top = 100;
  const auto fragments = line_fragments(
      line({word("Nome", 10, 80, 0.8), tall, word("euro", 710, 800, 1.0)}), 1000, 500);
  ASSERT_EQ(fragments.size(), 2u);
  EXPECT_DOUBLE_EQ(fragments[0].confidence, 0.8);
  // Nome stands alone because the gap 600 - 80 = 520 exceeds 40, and (0.5 + 1.0) / 2 gives 0.75
  // for the other fragment.
  EXPECT_DOUBLE_EQ(fragments[1].confidence, 0.75);
  // Pixels 600..800 wide, rows 100..118 of 500, origin moved to the bottom-left.
  EXPECT_DOUBLE_EQ(fragments[1].box.x, 0.6);
  EXPECT_DOUBLE_EQ(fragments[1].box.width, 0.2);
  // With the origin at the bottom, y is measured from the page's bottom edge to the box's lower
  // edge, row 118.
  EXPECT_DOUBLE_EQ(fragments[1].box.y, (500.0 - 118) / 500);
  EXPECT_DOUBLE_EQ(fragments[1].box.height, 18.0 / 500);
}

TEST(LineFragments, LeavesOutBlankWords) {
  // A word of only a space counts as blank, like an empty one.
  const auto fragments =
      line_fragments(line({word(" ", 0, 5), word("solo", 10, 60), word("", 70, 80)}), 1000, 500);
  EXPECT_EQ(texts(fragments), (std::vector<std::string>{"solo"}));
  // A line whose only word is blank yields no fragment at all, not an empty one.
  EXPECT_TRUE(line_fragments(line({word("", 0, 5)}), 1000, 500).empty());
}

TEST(NormalisedBox, PutsTheOriginAtTheBottomLeft) {
  // x = 100 / 400, width = 200 / 400, height = 50 / 200, and y = (200 - 50) / 200, so mid_y = 0.75
  // + 0.125.
  const Box box = normalised_box({100, 0, 300, 50}, 400, 200);
  EXPECT_DOUBLE_EQ(box.x, 0.25);
  EXPECT_DOUBLE_EQ(box.y, 0.75);
  EXPECT_DOUBLE_EQ(box.width, 0.5);
  EXPECT_DOUBLE_EQ(box.height, 0.25);
  EXPECT_DOUBLE_EQ(box.mid_y(), 0.875);
}

}  // namespace
}  // namespace morfanto::ocr
