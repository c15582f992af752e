// The window icon compiled in is the pixels of icons/32x32.png.
#include "config/window_icon.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace morfanto::config {
namespace {

std::vector<std::uint8_t> decode_rgba(const char* path, png_uint_32& width, png_uint_32& height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return {};
  image.format = PNG_FORMAT_RGBA;
  width = image.width;
  height = image.height;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

TEST(WindowIcon, Is32By32RgbaWithVisiblePixels) {
  const std::span<const std::uint8_t> pixels = window_icon_rgba();
  ASSERT_EQ(pixels.size(), 4096u);
  int opaque = 0, transparent = 0;
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    if (pixels[i] == 255) ++opaque;
    if (pixels[i] == 0) ++transparent;
  }
  // A drawn icon: mostly opaque inside, transparent corners.
  EXPECT_GT(opaque, 1024 / 2);
  EXPECT_GT(transparent, 0);
  // Not a single flat colour.
  std::vector<std::uint32_t> colours;
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    if (pixels[i + 3] == 255) {
      colours.push_back(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    }
  }
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 8);
}

TEST(WindowIcon, MatchesTheFirstBundleIcon) {
  png_uint_32 width = 0, height = 0;
  const std::vector<std::uint8_t> expected =
      decode_rgba(MORFANTO_ICONS_DIR "/32x32.png", width, height);
  ASSERT_EQ(width, 32u);
  ASSERT_EQ(height, 32u);
  const std::span<const std::uint8_t> pixels = window_icon_rgba();
  ASSERT_EQ(pixels.size(), expected.size());
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), expected.begin()));
  // Rows from the top: the top-left corner of a rounded square is transparent, its centre is not.
  EXPECT_EQ(pixels[3], 0);
  EXPECT_EQ(pixels[(16 * 32 + 16) * 4 + 3], 255);
}

}  // namespace
}  // namespace morfanto::config
