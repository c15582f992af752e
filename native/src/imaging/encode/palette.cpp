/*
 * Turns RGBA8 pixels into a GIF colour table and per-pixel indices. distinct_keys gathers up to
 * 256 packed colour keys in a sorted vector. When it succeeds, exact_table uses that order as the
 * table and finds each pixel's index by binary search. Otherwise learnt_table trains NeuQuant on
 * the opaque pixels and appends a black transparent entry when one is needed. Running out of
 * memory anywhere becomes an ordinary error.
 */
#include "imaging/encode/palette.hpp"

#include <algorithm>
#include <bit>
#include <new>

#include "imaging/convert.hpp"

namespace morfanto::native::imaging::encoding {
namespace {

constexpr std::uint32_t kTransparentKey = 0;

// R, G, B and A in one number whose order is the table's order; all alpha-0 pixels share key 0.
std::uint32_t key_of(const std::uint8_t* pixel) {
  // Key 0 lies below every opaque key, since their low byte is 0xFF, so the transparent entry
  // sorts first.
  if (pixel[3] == 0) return kTransparentKey;
  return (static_cast<std::uint32_t>(pixel[0]) << 24) |
         (static_cast<std::uint32_t>(pixel[1]) << 16) |
         (static_cast<std::uint32_t>(pixel[2]) << 8) | 0xFFu;
}

Rgb colour_of(std::uint32_t key) {
  return {static_cast<std::uint8_t>(key >> 24), static_cast<std::uint8_t>(key >> 16),
          static_cast<std::uint8_t>(key >> 8)};
}

// The distinct keys in ascending order, or none when there are more than 256.
std::optional<std::vector<std::uint32_t>> distinct_keys(const Image& rgba8) {
  std::vector<std::uint32_t> keys;
  keys.reserve(257);
  const std::size_t count = static_cast<std::size_t>(rgba8.width) * rgba8.height;
  std::uint32_t last = 0;
  bool have_last = false;
  for (std::size_t p = 0; p < count; ++p) {
    const std::uint32_t key = key_of(&rgba8.pixels[p * 4]);
    // A run of equal neighbouring pixels skips the binary search.
    if (have_last && key == last) continue;
    last = key;
    have_last = true;
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at != keys.end() && *at == key) continue;
    // Meeting a 257th distinct key stops the scan at once.
    if (keys.size() == 256) return std::nullopt;
    keys.insert(at, key);
  }
  return keys;
}

IndexedImage exact_table(const Image& rgba8, const std::vector<std::uint32_t>& keys) {
  IndexedImage out;
  out.exact = true;
  // The table is padded to a power of two and holds at least 2 entries: 5 keys give 8 entries, and
  // 1 key gives 2.
  const std::size_t size = std::max<std::size_t>(2, std::bit_ceil(keys.size()));
  out.table.assign(size, Rgb{0, 0, 0});
  for (std::size_t i = 0; i < keys.size(); ++i) out.table[i] = colour_of(keys[i]);
  if (!keys.empty() && keys.front() == kTransparentKey) out.transparent = 0;
  const std::size_t count = static_cast<std::size_t>(rgba8.width) * rgba8.height;
  out.indices.resize(count);
  for (std::size_t p = 0; p < count; ++p) {
    const std::uint32_t key = key_of(&rgba8.pixels[p * 4]);
    out.indices[p] =
        static_cast<std::uint8_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
  }
  return out;
}

IndexedImage learnt_table(const Image& rgba8) {
  const std::size_t count = static_cast<std::size_t>(rgba8.width) * rgba8.height;
  std::vector<std::uint8_t> opaque;
  opaque.reserve(count * 3);
  for (std::size_t p = 0; p < count; ++p) {
    const std::uint8_t* pixel = &rgba8.pixels[p * 4];
    if (pixel[3] != 0) opaque.insert(opaque.end(), pixel, pixel + 3);
  }
  // NeuQuant gets 255 entries when an index must be kept back for transparency, so the table plus
  // the transparent entry stays within 256.
  const bool any_transparent = opaque.size() / 3 < count;
  const NeuQuant quantiser(opaque, any_transparent ? 255 : 256);
  // The copied opaque samples are released before the indexing pass.
  opaque = {};

  IndexedImage out;
  out.table = quantiser.table();
  if (any_transparent) {
    out.transparent = static_cast<std::uint8_t>(out.table.size());
    out.table.push_back(Rgb{0, 0, 0});
  }
  out.indices.resize(count);
  for (std::size_t p = 0; p < count; ++p) {
    const std::uint8_t* pixel = &rgba8.pixels[p * 4];
    out.indices[p] =
        pixel[3] == 0 ? *out.transparent : quantiser.index_of(Rgb{pixel[0], pixel[1], pixel[2]});
  }
  return out;
}

}  // namespace

Result<IndexedImage> index_colours(const Image& rgba8) {
  if (rgba8.form != PixelForm::Rgba8) return Error("the GIF encoder takes RGBA8 pixels");
  if (auto checked = check_pixels(rgba8); !checked) return std::move(checked).error();
  try {
    if (auto keys = distinct_keys(rgba8)) return exact_table(rgba8, *keys);
    return learnt_table(rgba8);
  } catch (const std::bad_alloc&) {
    return Error("not enough memory to index the colours of the image");
  }
}

}  // namespace morfanto::native::imaging::encoding
