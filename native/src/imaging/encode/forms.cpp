/*
 * Picks the pixel form an encoder receives. in_form converts only when needed and keeps the copy
 * in caller-owned storage, so the returned pointer refers either to the input or into that
 * storage. opaque_as_rgb builds on it to drop an alpha channel that carries no transparency.
 */
#include "imaging/encode/forms.hpp"

#include "imaging/convert.hpp"

namespace morfanto::native::imaging::encoding {

Result<const Image*> in_form(const Image& image, PixelForm form, std::optional<Image>& storage) {
  // The pixels are checked even when no conversion follows.
  if (auto checked = check_pixels(image); !checked) return std::move(checked).error();
  if (image.form == form) return &image;
  Result<Image> converted = form == PixelForm::Rgba8  ? to_rgba8(image)
                            : form == PixelForm::Rgb8 ? to_rgb8(image)
                            : form == PixelForm::Rgb16
                                ? to_rgb16(image)
                                : Result<Image>(Error("unsupported target pixel form"));
  if (!converted) return std::move(converted).error();
  storage = std::move(converted).value();
  // This pointer stays valid only while the caller's storage holds this image.
  return &*storage;
}

bool has_transparency(const Image& rgba8) {
  // Alpha is every fourth byte from offset 3; an empty image has none and counts as opaque.
  for (std::size_t i = 3; i < rgba8.pixels.size(); i += 4) {
    if (rgba8.pixels[i] != 255) return true;
  }
  return false;
}

Result<const Image*> opaque_as_rgb(const Image& image, std::optional<Image>& storage) {
  if (!has_alpha(image.form)) return in_form(image, PixelForm::Rgb8, storage);
  std::optional<Image> rgba_storage;
  auto rgba = in_form(image, PixelForm::Rgba8, rgba_storage);
  if (!rgba) return rgba;
  if (has_transparency(*rgba.value())) {
    // No conversion was made, so the pointer already refers to the caller's image.
    if (!rgba_storage) return rgba;
    // The copy lives in a local, so it is moved into the caller's storage and the pointer is taken
    // again from there; the old pointer would dangle once rgba_storage goes out of scope.
    storage = std::move(rgba_storage);
    return &*storage;
  }
  Result<Image> rgb = to_rgb8(*rgba.value());
  if (!rgb) return std::move(rgb).error();
  storage = std::move(rgb).value();
  return &*storage;
}

}  // namespace morfanto::native::imaging::encoding
