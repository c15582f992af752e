/*
 * Produces RGB8 images for encoders without alpha. flatten_on_white blends translucent pixels over
 * white. rgb_if_opaque returns an owned image that drops alpha only when every pixel is opaque.
 */
#include <optional>

#include "imaging/convert.hpp"
#include "imaging/encode.hpp"
#include "imaging/encode/forms.hpp"

namespace morfanto::native::imaging {

Result<Image> flatten_on_white(const Image& image) {
  if (!has_alpha(image.form)) return to_rgb8(image);
  std::optional<Image> storage;
  auto rgba = encoding::in_form(image, PixelForm::Rgba8, storage);
  if (!rgba) return std::move(rgba).error();
  const Image& source = *rgba.value();
  auto made = new_image(source.width, source.height, PixelForm::Rgb8);
  if (!made) return made;
  const std::uint8_t* in = source.pixels.data();
  std::uint8_t* out = made->pixels.data();
  const std::size_t count = static_cast<std::size_t>(source.width) * source.height;
  for (std::size_t p = 0; p < count; ++p, in += 4, out += 3) {
    const unsigned alpha = in[3];
    // Per channel out = (c * a + 255 * (255 - a)) / 255, truncated. Black at alpha 128 becomes
    // (127 * 255) / 255 = 127, alpha 0 gives white and alpha 255 keeps c.
    const unsigned white = (255u - alpha) * 255u;
    for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((in[c] * alpha + white) / 255u);
  }
  return made;
}

Result<Image> rgb_if_opaque(const Image& image) {
  std::optional<Image> storage;
  auto chosen = encoding::opaque_as_rgb(image, storage);
  if (!chosen) return std::move(chosen).error();
  // When a conversion was made, the stored image is moved out; otherwise the input already has the
  // chosen form and is copied into the result.
  if (storage) return std::move(*storage);
  return *chosen.value();
}

}  // namespace morfanto::native::imaging
