/*
 * One table of texts and the CPUs expected from parse_cpu_list, where none marks a text that must
 * be rejected.
 */
#include "cpu_list.hpp"

#include <gtest/gtest.h>

namespace morfanto::bench {
namespace {

TEST(CpuList, ReadsWhatTasksetTakes) {
  // "-1" fails because the dash leaves an empty first number, and "0-99999999" exceeds the largest
  // CPU number accepted.
  const struct {
    const char* text;
    std::optional<std::vector<int>> cpus;
  } cases[] = {
      {"0", std::vector{0}},
      {"0,1", std::vector{0, 1}},
      {"2-5", std::vector{2, 3, 4, 5}},
      {"6,0-1,1", std::vector{0, 1, 6}},
      {"3-3", std::vector{3}},
      {"", std::nullopt},
      {"1,", std::nullopt},
      {"5-2", std::nullopt},
      {"-1", std::nullopt},
      {"a", std::nullopt},
      {"1 ,2", std::nullopt},
      {"0-99999999", std::nullopt},
  };
  // The text is printed with any mismatch to show which case failed.
  for (const auto& c : cases) EXPECT_EQ(parse_cpu_list(c.text), c.cpus) << c.text;
}

}  // namespace
}  // namespace morfanto::bench
