// Whole-file reads: the size limit at its edge, files that do not report their size, and the
// limit's text.
#include "common/whole_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_folder.hpp"

namespace morfanto::test {

namespace {

TEST(WholeFileRead, TakesFilesUpToTheLimitAndRefusesOneByteMore) {
  const test::ScratchFolder scratch;
  struct Case {
    std::size_t size;
    std::uint64_t limit;
    bool fits;
  };
  const std::vector<Case> cases = {
      {0, 0, true},
      {1, 0, false},
      {10, 10, true},
      {11, 10, false},
      {65536, 65536, true},
      {65537, 65536, false},
      {200000, 1 << 20, true},
      {(1 << 20) + 1, 1 << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    std::string content(c.size, '\0');
    for (std::size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>(i * 7 + 1);
    const std::string path = scratch / "file.bin";
    test::write_file(path, content);

    std::vector<std::uint8_t> bytes{1, 2, 3};
    const Status read = read_whole_file(path, bytes, c.limit);
    if (c.fits) {
      EXPECT_TRUE(read.ok()) << read.error().message();
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error().message(), too_large_text(c.limit));
      EXPECT_TRUE(bytes.empty());
    }
  }
}

// /proc files report a size of 0 and files may grow while they are read: the buffer then grows,
// still bounded by the limit.
TEST(WholeFileRead, FilesWithoutAKnownSizeAreReadToTheEndWithinTheLimit) {
  std::string status;
  ASSERT_TRUE(read_whole_file("/proc/self/status", status).ok());
  EXPECT_EQ(status.rfind("Name:", 0), 0u) << status.substr(0, 40);
  EXPECT_NE(status.find("VmRSS:"), std::string::npos);

  std::string maps;
  const Status maps_read = read_whole_file("/proc/self/maps", maps, 16);
  ASSERT_FALSE(maps_read.ok());
  EXPECT_EQ(maps_read.error().message(), too_large_text(16));
  EXPECT_TRUE(maps.empty());
}

TEST(WholeFileRead, LimitTextNamesTheLargestWholeUnit) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {largest_whole_read, "1 GiB"},
      {std::uint64_t{3} << 30, "3 GiB"},
      {std::uint64_t{1536} << 20, "1536 MiB"},
      {std::uint64_t{1} << 20, "1 MiB"},
      {1000, "1000 byte"},
      {(std::uint64_t{1} << 20) + 1, "1048577 byte"},
  };
  for (const auto& [limit, size] : cases)
    EXPECT_EQ(too_large_text(limit), "file troppo grande (più di " + size + ")");
}

}  // namespace
}  // namespace morfanto::test
