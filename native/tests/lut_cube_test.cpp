// Reading ".cube" texts and files: keywords, data lines, sizes and every kind of refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>

#include "lut/lut.hpp"
#include "lut_test_support.hpp"
#include "peak_memory.hpp"
#include "temporary_folder.hpp"

namespace morfanto::native::lut::test {
namespace {

// Eight data lines: a size-2 table whose entry k is (k, k + 0.5, -k).
std::string eight_entries() {
  std::string lines;
  for (int k = 0; k < 8; ++k)
    lines += std::to_string(k) + " " + std::to_string(k) + ".5 -" + std::to_string(k) + "\n";
  return lines;
}

TEST(LutParse, ReadsEntriesInOrderAroundSkippedLines) {
  const std::string text =
      "# commento\n"
      "TITLE \"Caldo 1 2 3\"\n"
      "DOMAIN_MIN 0 0 0\n"
      "DOMAIN_MAX 2.0 2.0 2.0\n"
      "LUT_3D_INPUT_RANGE 0 1\n"
      "\n"
      "0 0.5 -0\n"  // before the size line
      "  LUT_3D_SIZE\t2  \n" +
      eight_entries().substr(eight_entries().find('\n') + 1);
  auto lut = Lut::parse(text);
  ASSERT_TRUE(lut) << lut.error().full_text();
  EXPECT_EQ(lut->size, 2u);
  ASSERT_EQ(lut->data.size(), 24u);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(lut->data[k * 3], static_cast<float>(k));
    EXPECT_EQ(lut->data[k * 3 + 1], static_cast<float>(k) + 0.5f);
    EXPECT_EQ(lut->data[k * 3 + 2], -static_cast<float>(k));
  }
}

TEST(LutParse, SizeLinesAndValueCounts) {
  const std::string entries = eight_entries();
  const struct {
    std::string text;
    std::string error;  // empty: accepted
    std::uint64_t size;
  } cases[] = {
      {"LUT_3D_SIZE 2\n" + entries, "", 2},
      {"LUT_3D_SIZE +2\n" + entries, "", 2},
      {entries + "LUT_3D_SIZE 2", "", 2},                        // size after data, no last LF
      {"LUT_3D_SIZE 5\n" + entries + "LUT_3D_SIZE 2\n", "", 2},  // the last size line counts
      {"LUT_3D_SIZE 2\n" + entries + "1 2 3\n", "File .cube non valido", 0},
      // The last size line counts for every data line, also those past an earlier size.
      {"LUT_3D_SIZE 2\n" + entries + entries + entries + "1 2 3\n1 2 3\n1 2 3\nLUT_3D_SIZE 3\n", "",
       3},
      // A keyword line's refusal after lines beyond the table is still the one given.
      {"LUT_3D_SIZE 2\n" + entries + "1 2 3\nLUT_1D_SIZE 4\n", "Le LUT 1D non sono supportate", 0},
      {"LUT_3D_SIZE 2\n" + entries + "1 2 3\nLUT_3D_SIZE x\n",
       "LUT_3D_SIZE non valido: carattere non numerico", 0},
      // 256 entries a side is the format's most; a larger size is refused before any data line.
      {"LUT_3D_SIZE 257\n" + entries, "File .cube non valido", 0},
      {"LUT_3D_SIZE 2\n" + entries.substr(0, entries.rfind('\n', entries.size() - 2) + 1),
       "File .cube non valido", 0},
      {"LUT_3D_SIZE 1\n0 0 0\n", "File .cube non valido", 0},
      {"LUT_3D_SIZE 0\n", "File .cube non valido", 0},
      {entries, "File .cube non valido", 0},  // no size line at all
      // (2^64 / 3)^(1/3) is about 1.8 million: the cube times three does not fit in 64 bits.
      {"LUT_3D_SIZE 2000000\n", "File .cube non valido", 0},
      {"LUT_3D_SIZE 18446744073709551615\n", "File .cube non valido", 0},
      {"LUT_3D_SIZE -5\n" + entries, "LUT_3D_SIZE non valido: carattere non numerico", 0},
      {"LUT_3D_SIZE 33 33\n" + entries, "LUT_3D_SIZE non valido: carattere non numerico", 0},
      {"LUT_3D_SIZE 2.0\n" + entries, "LUT_3D_SIZE non valido: carattere non numerico", 0},
      {"LUT_3D_SIZE\n" + entries, "LUT_3D_SIZE non valido: valore mancante", 0},
      {"LUT_3D_SIZE +\n" + entries, "LUT_3D_SIZE non valido: valore mancante", 0},
      {"LUT_3D_SIZE 18446744073709551616\n", "LUT_3D_SIZE non valido: numero troppo grande", 0},
      {"LUT_1D_SIZE 1024\nLUT_3D_SIZE 2\n" + entries, "Le LUT 1D non sono supportate", 0},
      // A byte-order mark is not white space: the size line becomes a data line.
      {"\xEF\xBB\xBFLUT_3D_SIZE 2\n" + entries, "File .cube non valido", 0},
      {"\xEF\xBB\xBFLUT_3D_SIZE 2\nLUT_3D_SIZE 2\n" + entries, "", 2},
      // Lower-case keywords are data lines without numbers.
      {"lut_3d_size 2\nLUT_3D_SIZE 2\n" + entries, "", 2},
  };
  for (const auto& c : cases) {
    auto lut = Lut::parse(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(lut) << c.text << "\n" << lut.error().full_text();
      EXPECT_EQ(lut->size, c.size) << c.text;
    } else {
      ASSERT_FALSE(lut) << c.text;
      EXPECT_EQ(lut.error().full_text(), c.error) << c.text;
    }
  }
}

TEST(LutParse, LineEndsAndBlanksDoNotChangeTheTable) {
  const std::string lf = cube_text(3, [](float r, float g, float b) {
    return std::array<float, 3>{b, r * 0.5f, g + 0.25f};
  });
  std::string crlf;
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string blanks;
  for (const char c : lf)
    blanks += c == '\n'  ? std::string(" \t\xC2\xA0\n")
              : c == ' ' ? std::string("\t ")
                         : std::string(1, c);
  auto a = Lut::parse(lf), b = Lut::parse(crlf), c = Lut::parse("\xE3\x80\x80" + blanks);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->data, b->data);
  EXPECT_EQ(a->data, c->data);
}

TEST(LutParse, ThirtyThreePointTableNeedsEveryLine) {
  const std::string full = cube_text(33, identity);
  auto lut = Lut::parse(full);
  ASSERT_TRUE(lut) << lut.error().full_text();
  EXPECT_EQ(lut->size, 33u);
  EXPECT_EQ(lut->data.size(), 35937u * 3);
  // 35,936 data lines: the last one dropped.
  const std::string short_one = full.substr(0, full.rfind('\n', full.size() - 2) + 1);
  EXPECT_EQ(Lut::parse(short_one).error().full_text(), "File .cube non valido");
}

TEST(CubeNumbers, ReadsTokensThatAreNumbers) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    std::string line;
    std::vector<float> numbers;
  } cases[] = {
      {"0.1 0.2 0.3 0.4", {0.1f, 0.2f, 0.3f, 0.4f}},
      {"0,5 0,5 0,5", {}},
      {"1 abc 2 3x 3", {1, 2, 3}},
      {"+.5 5. -1e-3 2E2 1e+1", {0.5f, 5, -0.001f, 200, 10}},
      {". e5 1e 1e+ -- +", {}},
      {"1e39 -1e39 1e-50", {inf, -inf, 0}},
      {"INF Infinity iNf", {inf, inf, inf}},
      {"0x10 nan(1) infinit", {}},
      // Rounded to the nearest 32-bit float: 16777217 lies halfway and goes to even.
      {"16777217 16777219", {16777216.0f, 16777220.0f}},
      {"1\xC2\xA0"
       "2\xE2\x80\x83"
       "3",
       {1, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(cube_numbers(c.line), c.numbers) << c.line;
  const auto nan = cube_numbers("NaN nan");
  ASSERT_EQ(nan.size(), 2u);
  EXPECT_TRUE(std::isnan(nan[0]) && std::isnan(nan[1]));
}

TEST(LutParse, DataLinesTakeTheirFirstThreeNumbersOnly) {
  std::string text = "LUT_3D_SIZE 2\n0.5 0.5\nTITLE 1 2 3\n";
  for (int k = 0; k < 8; ++k) text += "0.1 0.2 0.3 0.4\n";
  auto lut = Lut::parse(text);
  ASSERT_TRUE(lut);
  for (std::size_t i = 0; i < lut->data.size(); i += 3) {
    EXPECT_EQ(lut->data[i], 0.1f);
    EXPECT_EQ(lut->data[i + 1], 0.2f);
    EXPECT_EQ(lut->data[i + 2], 0.3f);
  }
}

// A data line may be as long as the file: only its first three numbers count, whatever follows.
TEST(LutParse, LongLinesReadAsTheirFirstThreeNumbers) {
  const std::string table = cube_text(2, identity);
  auto plain = Lut::parse(table);
  ASSERT_TRUE(plain);
  std::string numbers, words, all_values = "LUT_3D_SIZE 2\n";
  for (int i = 0; i < 200000; ++i) numbers += " 0.75";
  for (int i = 0; i < 200000; ++i) words += " x";
  for (std::size_t i = 0; i < plain->data.size(); ++i)
    all_values += std::to_string(plain->data[i]) + " ";
  // The tail goes on the first data line, after the size line.
  const std::size_t first_end = table.find('\n', table.find('\n') + 1);
  const auto with_tail = [&](const std::string& tail) {
    return table.substr(0, first_end) + tail + table.substr(first_end);
  };
  const struct {
    std::string name;
    std::string text;
    std::string error;  // empty: the same table as `table`
  } cases[] = {
      {"numbers after the third", with_tail(numbers), ""},
      {"words after the third", with_tail(words), ""},
      {"words then numbers", with_tail(words + numbers), ""},
      {"every value on one line", all_values, "File .cube non valido"},
      {"a line of words alone", "LUT_3D_SIZE 2\n" + words + "\n" + table, ""},
  };
  for (const auto& c : cases) {
    auto lut = Lut::parse(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(lut) << c.name << ": " << lut.error().full_text();
      EXPECT_EQ(lut->size, 2u) << c.name;
      EXPECT_EQ(lut->data, plain->data) << c.name;
    } else {
      ASSERT_FALSE(lut) << c.name;
      EXPECT_EQ(lut.error().full_text(), c.error) << c.name;
    }
  }
}

TEST(LutLoad, ReadsAFileOrNamesItInTheError) {
  morfanto::test::TemporaryFolder folder("morfanto-lut-test-");
  const std::string good = folder.file("buona.cube");
  const std::string latin1 = folder.file("latin1.cube");
  const std::string missing = folder.file("manca.cube");
  {
    std::ofstream(good) << cube_text(2, identity, "TITLE \"Identità\"\n");
    std::ofstream(latin1) << "TITLE \"Identit\xE0\"\n" << cube_text(2, identity);
  }
  auto lut = Lut::load(good);
  ASSERT_TRUE(lut) << lut.error().full_text();
  EXPECT_EQ(lut->size, 2u);
  EXPECT_EQ(Lut::load(missing).error().full_text(),
            "Impossibile leggere " + missing + ": No such file or directory (os error 2)");
  EXPECT_EQ(Lut::load(latin1).error().full_text(),
            "Impossibile leggere " + latin1 + ": stream did not contain valid UTF-8");
  EXPECT_EQ(Lut::load(folder.path().string()).error().full_text(),
            "Impossibile leggere " + folder.path().string() + ": è una cartella, non un file");
}

// Files that hold no table, or more than any table needs, are refused before they are read: a
// file above 768 MiB (here a sparse one, which costs no disk) and a device.
TEST(LutLoad, RefusesOversizedFilesAndDevicesUnread) {
  morfanto::test::TemporaryFolder folder("morfanto-lut-test-");
  const std::string beyond = folder.file("troppo.cube");
  std::ofstream(beyond).close();
  std::filesystem::resize_file(beyond, (std::uint64_t{768} << 20) + 1);
  EXPECT_EQ(Lut::load(beyond).error().full_text(),
            "Impossibile leggere " + beyond + ": file troppo grande (più di 768 MiB)");
  EXPECT_EQ(Lut::load("/dev/zero").error().full_text(),
            "Impossibile leggere /dev/zero: non è un file regolare");
}

// Loads the file in a child that measures its memory; its report is the table's size or the
// error's text.
morfanto::test::MeasuredRun load_measuring_memory(const std::string& path) {
  return morfanto::test::run_measuring_memory([&] {
    auto lut = Lut::load(path);
    return lut ? std::to_string(lut->size) : lut.error().full_text();
  });
}

// Writes `head`, then `filler` repeated until the file holds `bytes`; returns its size in KiB.
// The text is built once and freed before the measured load.
long write_padded(const std::string& path, std::string head, const std::string& filler,
                  std::size_t bytes) {
  head.reserve(bytes + filler.size());
  while (head.size() < bytes) head += filler;
  std::ofstream(path) << head;
  return static_cast<long>(head.size() / 1024);
}

// The text is held once, at its own size, and the table is made in one allocation when the size
// line comes first: the peak is the file plus the table, not the doubling buffers of growing
// copies.
TEST(LutLoad, PeakMemoryIsTheFileAndTheTable) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory and red zones dwarf what is measured";
#endif
  morfanto::test::TemporaryFolder folder("morfanto-lut-test-");
  const std::string path = folder.file("grande.cube");
  constexpr std::uint64_t kSize = 64;
  std::string text = "LUT_3D_SIZE " + std::to_string(kSize) + "\n";
  for (std::uint64_t i = 0; i < kSize * kSize * kSize; ++i) text += "0.250000 0.500000 0.750000\n";
  std::ofstream(path) << text;
  const long file_kib = static_cast<long>(text.size() / 1024);
  const long table_kib = static_cast<long>(kSize * kSize * kSize * 3 * sizeof(float) / 1024);

  const auto run = load_measuring_memory(path);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.report, std::to_string(kSize));
  // A little over the two for the allocator's own bookkeeping and the test's pages.
  EXPECT_LT(run.peak_growth_kib, (file_kib + table_kib) * 21 / 20 + 256)
      << "file " << file_kib << " KiB, table " << table_kib << " KiB";
  std::cout << "[ measured ] " << run.seconds << " s, " << file_kib << " KiB file, " << table_kib
            << " KiB table: peak " << run.peak_growth_kib << " KiB\n";
}

// One line as long as the file is read token by token: the peak stays near the file itself,
// where holding every token of the line first cost about ten times the file.
TEST(LutLoad, PeakMemoryOfAOneLineFileIsNearTheFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory and red zones dwarf what is measured";
#endif
  morfanto::test::TemporaryFolder folder("morfanto-lut-test-");
  const std::string path = folder.file("una_riga.cube");
  // The shortest tokens: the most of them for the size.
  const long file_kib = write_padded(path, "LUT_3D_SIZE 2\n", "0 ", std::size_t{8} << 20);

  const auto run = load_measuring_memory(path);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.report, "File .cube non valido");
  EXPECT_LT(run.peak_growth_kib, file_kib * 3 / 2 + 256) << "file " << file_kib << " KiB";
  std::cout << "[ measured ] " << file_kib << " KiB file on one line: peak " << run.peak_growth_kib
            << " KiB\n";
}

// Entries are stored only up to the table's size, and the first data line beyond it ends the
// reading: a small table followed by megabytes of lines costs the file alone (it cost the file
// and four times more, and every line was read, before the refusal).
TEST(LutLoad, LinesBeyondTheTableAreRefusedWithoutBeingKept) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory and red zones dwarf what is measured";
#endif
  morfanto::test::TemporaryFolder folder("morfanto-lut-test-");
  const std::string path = folder.file("oltre.cube");
  const long file_kib =
      write_padded(path, "LUT_3D_SIZE 2\n" + eight_entries(), "0 0 0\n", std::size_t{16} << 20);

  const auto run = load_measuring_memory(path);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.report, "File .cube non valido");
  EXPECT_LT(run.peak_growth_kib, file_kib * 21 / 20 + 256) << "file " << file_kib << " KiB";
  std::cout << "[ measured ] " << file_kib << " KiB file of extra lines: peak "
            << run.peak_growth_kib << " KiB, " << run.seconds << " s\n";
}

}  // namespace
}  // namespace morfanto::native::lut::test
