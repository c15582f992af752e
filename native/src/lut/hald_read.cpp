// Reading a graded HALD image back into a table: the pixels in row order are the table's entries.
#include <cmath>
#include <string>

#include "imaging/convert.hpp"
#include "imaging/decode.hpp"
#include "lut/lut.hpp"

namespace morfanto::native::lut {
namespace {

std::string size_text(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "×" + std::to_string(height);
}

}  // namespace

Result<Lut> hald_read(const std::string& path) {
  auto opened = imaging::open_image(path);
  if (!opened) return std::move(opened).error();
  imaging::Image& decoded = opened->image;
  // From here on, the samples are read as consecutive 16-bit RGB triples.
  if (decoded.form != imaging::PixelForm::Rgb16) {
    auto converted = imaging::to_rgb16(decoded);
    if (!converted) return std::move(converted).error();
    decoded = std::move(converted).value();
  }

  const std::uint32_t w = decoded.width, h = decoded.height;
  if (w != h) {
    return Error("L'immagine deve essere quadrata (è " + size_text(w, h) +
                 "): esportala senza ritagliare né ridimensionare");
  }
  // The cube root is rounded and then checked exactly, because cbrt in double may land slightly
  // off an integer; e.g. 512 gives 8.
  const auto level = static_cast<std::uint64_t>(std::round(std::cbrt(static_cast<double>(w))));
  if (level * level * level != w) {
    return Error("Dimensione " + size_text(w, h) +
                 " non valida per una HALD: esportala a dimensione originale (512×512)");
  }

  Lut lut;
  // e.g. level 8: 64 entries per axis, and 64³ = 262144 = 512 × 512 pixels. The pixel count always
  // equals size³, so data holds exactly size³ × 3 values.
  lut.size = level * level;
  const std::size_t samples = static_cast<std::size_t>(w) * h * 3;
  lut.data.resize(samples);
  const auto* in = reinterpret_cast<const std::uint16_t*>(decoded.pixels.data());
  // Divides by 65535, so 0 maps to 0.0 and 65535 to 1.0.
  for (std::size_t i = 0; i < samples; ++i) lut.data[i] = static_cast<float>(in[i]) / 65535.0f;
  return lut;
}

}  // namespace morfanto::native::lut
