// Loading the page to recognise: upright, 8-bit, at most kLongestSide pixels on its longer side,
// without copies of the decoded image beyond the page itself.
#include "page_source.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"
#include "peak_memory.hpp"

namespace morfanto::ocr::testing {
namespace {

TEST(PageSource, LargeImageIsScaledStraightFromTheDecodedPixels) {
  ScratchFolder scratch;
  // 32 MB of grey pixels; the page is 8000 × 1000 (8 MB). A full-size copy on the way to the
  // page would add another 32 MB.
  const std::string path = scratch.file("wide.png");
  convert({"-size", "16000x2000", "xc:white", "-fill", "black", "-draw",
           "rectangle 100,100 4000,1900", "-type", "Grayscale", "-depth", "8", path});
  constexpr long kImageKib = 16000 * 2000 / 1024;
  constexpr long kPageKib = 8000 * 1000 / 1024;

  const auto run = morfanto::test::run_measuring_memory([&] {
    auto loaded = load_page(path);
    if (!std::holds_alternative<PixPtr>(loaded)) return std::string("not loaded");
    Pix* page = std::get<PixPtr>(loaded).get();
    l_uint32 inside = 0, outside = 0;
    pixGetPixel(page, 1000, 500, &inside);
    pixGetPixel(page, 4000, 500, &outside);
    return std::to_string(pixGetWidth(page)) + "x" + std::to_string(pixGetHeight(page)) + " " +
           std::to_string(pixGetDepth(page)) + " bits " + std::to_string(inside) + " " +
           std::to_string(outside);
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.report, "8000x1000 8 bits 0 255");
  EXPECT_LT(run.peak_growth_kib, kImageKib + kPageKib + 20 * 1024);
  std::cout << "[ measured ] " << run.seconds << " s, " << run.peak_growth_kib << " KiB\n";
}

}  // namespace
}  // namespace morfanto::ocr::testing
