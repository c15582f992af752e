#include "reading_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morfanto::ocr {
namespace {

// A fragment given by its left edge, vertical centre and height (values exact in binary where a
// case sits on a boundary).
Fragment at(std::string text, double min_x, double mid_y, double height) {
  return {{min_x, mid_y - height / 2, 0.1, height}, std::move(text), 1.0};
}

std::string read(std::vector<Fragment> recognised) {
  return output_text(group_into_lines(in_reading_order(std::move(recognised))));
}

struct Case {
  const char* name;
  std::vector<Fragment> recognised;  // in the recogniser's order
  std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReadingOrder : public ::testing::TestWithParam<Case> {};

TEST_P(ReadingOrder, PrintsLinesInReadingOrder) {
  EXPECT_EQ(read(GetParam().recognised), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingOrder,
    ::testing::Values(
        Case{"nothing_recognised", {}, "\n"},
        Case{"higher_line_first_whatever_the_left_edge",
             {at("below", 0.05, 0.2, 0.1), at("above", 0.9, 0.8, 0.1)},
             "above\nbelow\n"},
        Case{"same_line_left_to_right_with_two_blanks",
             {at("Valore", 0.6, 0.5, 0.1), at("Nome", 0.1, 0.52, 0.1)},
             "Nome  Valore\n"},
        Case{"three_lines_shuffled",
             {at("two", 0.1, 0.5, 0.05), at("three", 0.1, 0.3, 0.05), at("one", 0.1, 0.7, 0.05)},
             "one\ntwo\nthree\n"},
        // Centres exactly half the smaller height apart: the sort keeps them on one line (left
        // first), the grouping starts a new line.
        Case{"half_height_apart_sorted_left_first_but_split",
             {at("right", 0.6, 0.625, 0.25), at("left", 0.1, 0.5, 0.25)},
             "left\nright\n"},
        // A line falling to the right: neighbours are close, the ends are not; each fragment is
        // compared with the one before it.
        Case{"falling_line_joined_through_neighbours",
             {at("C", 0.7, 0.42, 0.1), at("B", 0.4, 0.46, 0.1), at("A", 0.1, 0.50, 0.1)},
             "A  B  C\n"},
        // 0.06 apart: more than half the smaller height (0.05), less than half the larger (0.25).
        Case{"smaller_height_sets_the_tolerance",
             {at("small", 0.6, 0.44, 0.1), at("big", 0.1, 0.5, 0.5)},
             "big\nsmall\n"},
        Case{"equal_boxes_keep_the_recognisers_order",
             {at("first", 0.1, 0.5, 0.1), at("second", 0.1, 0.5, 0.1)},
             "first  second\n"},
        Case{"two_columns_two_rows",
             {at("Mele", 0.1, 0.4, 0.05), at("euro", 0.6, 0.4, 0.05), at("Nome", 0.1, 0.6, 0.05),
              at("Prezzo", 0.6, 0.61, 0.05)},
             "Nome  Prezzo\nMele  euro\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadsBefore, SameLineIsInclusiveOfHalfTheSmallerHeight) {
  const Fragment left = at("left", 0.1, 0.5, 0.25);
  const Fragment right_higher = at("right", 0.6, 0.625, 0.25);
  EXPECT_TRUE(reads_before(left, right_higher));
  EXPECT_FALSE(reads_before(right_higher, left));
  EXPECT_FALSE(reads_before(left, left));
}

TEST(GroupIntoLines, ComparesWithThePreviousFragmentNotTheFirstOfTheLine) {
  // Already in reading order: each step 0.04 down, heights 0.1.
  const std::vector<Fragment> sorted{at("a", 0.1, 0.50, 0.1), at("b", 0.3, 0.46, 0.1),
                                     at("c", 0.5, 0.42, 0.1), at("d", 0.7, 0.38, 0.1)};
  EXPECT_EQ(group_into_lines(sorted), (std::vector<std::string>{"a  b  c  d"}));
}

TEST(GroupIntoLines, UsesThePreviousFragmentsHeightEvenAfterAJoin) {
  // "tall" joins "short" (0.04 < 0.05). "taller" is 0.26 below "tall": within half of their
  // common height 1.0, though not within half of "short"'s height, which no longer counts.
  const std::vector<Fragment> sorted{at("short", 0.1, 0.5, 0.1), at("tall", 0.3, 0.46, 1.0),
                                     at("taller", 0.5, 0.2, 1.0)};
  EXPECT_EQ(group_into_lines(sorted), (std::vector<std::string>{"short  tall  taller"}));
}

TEST(GroupIntoLines, StartsANewLineWhenCentresAreExactlyHalfAHeightApart) {
  const std::vector<Fragment> sorted{at("a", 0.1, 0.5, 0.25), at("b", 0.6, 0.625, 0.25)};
  EXPECT_EQ(group_into_lines(sorted), (std::vector<std::string>{"a", "b"}));
}

TEST(OutputText, JoinsWithNewlinesAndEndsWithOne) {
  EXPECT_EQ(output_text({}), "\n");
  EXPECT_EQ(output_text({"uno"}), "uno\n");
  EXPECT_EQ(output_text({"uno", "due  tre", "quattro"}), "uno\ndue  tre\nquattro\n");
}

TEST(InReadingOrder, ManyFragmentsComeOutAsAPermutationInOrder) {
  // Forty lines of three columns, given bottom-up and right to left.
  std::vector<Fragment> recognised;
  for (int row = 0; row < 40; ++row) {
    for (int column = 2; column >= 0; --column) {
      recognised.push_back(at(std::to_string(39 - row) + ":" + std::to_string(column),
                              0.1 + 0.3 * column, 0.02 + 0.024 * row, 0.01));
    }
  }
  const std::vector<Fragment> sorted = in_reading_order(recognised);
  ASSERT_EQ(sorted.size(), recognised.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    EXPECT_EQ(sorted[i].text, std::to_string(i / 3) + ":" + std::to_string(i % 3)) << i;
  }
}

}  // namespace
}  // namespace morfanto::ocr
