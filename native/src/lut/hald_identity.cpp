// The identity HALD image: every entry of an identity table of level² entries per axis as one
// 16-bit RGB pixel, in the table's own order, in a square of level³ pixels a side.
#include <cmath>
#include <string>

#include "common/file_replacement.hpp"
#include "common/os_error.hpp"
#include "common/text.hpp"
#include "imaging/convert.hpp"
#include "imaging/decode/limits.hpp"
#include "imaging/encode.hpp"
#include "imaging/encode/replacing_output.hpp"
#include "lut/lut.hpp"

namespace morfanto::native::lut {
namespace {

constexpr const char* kSaveFailed = "Impossibile salvare l'immagine HALD";

std::string decimal(std::uint64_t value) { return std::to_string(value); }

// The side of the image of `level`, when it is at least 2 and the image stays within what the
// decoder would read back.
Result<std::uint32_t> checked_side(std::uint32_t level) {
  const std::uint64_t side = std::uint64_t{level} * level * level;
  std::uint64_t bytes = 0;
  if (level < 2 || side > UINT32_MAX || __builtin_mul_overflow(side, side, &bytes) ||
      __builtin_mul_overflow(bytes, std::uint64_t{6}, &bytes) ||
      bytes > imaging::decode::kMemoryLimit) {
    return Error("Livello HALD non valido: " + decimal(level));
  }
  return static_cast<std::uint32_t>(side);
}

Result<imaging::Image> identity_image(std::uint32_t level, std::uint32_t side) {
  auto made = imaging::new_image(side, side, imaging::PixelForm::Rgb16);
  if (!made) return made;
  const std::uint64_t n = std::uint64_t{level} * level;
  // One sample value per grid index, the same for the three channels.
  std::vector<std::uint16_t> value(n);
  const double scale = 65535.0 / static_cast<double>(n - 1);
  for (std::uint64_t index = 0; index < n; ++index) {
    value[index] = static_cast<std::uint16_t>(
        imaging::round_to_range(static_cast<double>(index) * scale, 0, 65535));
  }
  std::uint16_t* out = reinterpret_cast<std::uint16_t*>(made->pixels.data());
  const std::uint64_t pixels = std::uint64_t{side} * side;
  for (std::uint64_t i = 0; i < pixels; ++i) {
    *out++ = value[i % n];
    *out++ = value[(i / n) % n];
    *out++ = value[i / (n * n)];
  }
  return made;
}

}  // namespace

Status hald_identity(const std::string& path, std::uint32_t level) {
  auto side = checked_side(level);
  if (!side) return std::move(side).error();
  if (auto folders = make_parent_folders(path); !folders) return path_error(path, folders.error());

  auto image = identity_image(level, side.value());
  if (!image) return std::move(image).error().context(kSaveFailed);

  // Put in place only once complete, so a failed or interrupted write never leaves a truncated
  // image under the chosen name.
  imaging::ReplacingOutput replacing(path);
  if (Status saved = imaging::save_by_extension_through(image.value(), path, replacing.opener());
      !saved) {
    return std::move(saved).error().context(kSaveFailed);
  }
  if (Status committed = replacing.commit(); !committed)
    return path_error(path, std::move(committed).error()).context(kSaveFailed);
  return Unit{};
}

}  // namespace morfanto::native::lut
