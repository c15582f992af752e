// How the media-library commands write numbers and tables as JSON.
#include "commands/library/library_reply.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morfanto::test {

using namespace commands::library;
namespace {

// Each case expects the shortest decimal that reads back as the same float, not the digits of the
// float's widening to double. For example, 0.1f widened prints as 0.10000000149011612, yet the
// expected text is 0.1. Infinities and NaN have no JSON number form, so they must come out as
// null.
TEST(LibraryReply, FloatsInTheirShortestFormAndNonFiniteAsNull) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* json;
  } cases[] = {
      {0.1f, "0.1"},
      {1040.0f / 65535.0f, "0.015869383"},
      {1.0f / 3.0f, "0.33333334"},
      {1.0f, "1.0"},
      {-2.5e-7f, "-2.5e-07"},
      {3.4028235e38f, "3.4028235e+38"},
      {inf, "null"},
      {-inf, "null"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
  };
  for (const auto& c : cases) {
    const Json json = number_json(c.value);
    EXPECT_EQ(json.dump(), c.json);
    // What the interface reads back is the same 32-bit value.
    if (json.is_number()) {
      // Only numeric results are read back: a null holds no value to compare, and NaN would never
      // compare equal anyway.
      EXPECT_EQ(static_cast<float>(json.get<double>()), c.value);
    }
  }
}

TEST(LibraryReply, DoublesAndTablesKeepTheirForm) {
  const double values[] = {-200.0, 0.1, 1e-20, 66.25, std::nan(""), -HUGE_VAL};
  // Doubles keep their own shortest digits, and whole values keep a trailing .0, as -200.0 does;
  // NaN and -HUGE_VAL both become null.
  EXPECT_EQ(numbers_json(values).dump(), "[-200.0,0.1,1e-20,66.25,null,null]");

  native::lut::Lut lut;
  lut.size = 2;
  lut.data.assign(24, 0.5f);
  // The NaN at index 1 must appear as null in the table's data array, while the other 23 entries
  // stay 0.5.
  lut.data[1] = std::numeric_limits<float>::quiet_NaN();
  const Json json = lut_json(lut);
  // Only a prefix is compared: size comes before data, and the second entry is null.
  EXPECT_EQ(json.dump().substr(0, 30), R"({"size":2,"data":[0.5,null,0.5)");
  EXPECT_EQ(json["data"].size(), 24u);
}

}  // namespace
}  // namespace morfanto::test
