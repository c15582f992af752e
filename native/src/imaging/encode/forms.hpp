// Choosing the pixel form an encoder takes without copying what is already in that form.
#pragma once

#include <optional>

#include "common/result.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::encoding {

// The image itself when it already has `form`, else a converted copy kept in `storage`.
Result<const Image*> in_form(const Image& image, PixelForm form, std::optional<Image>& storage);

// RGB8 when every alpha is 255 after conversion to 8 bits, else RGBA8; `storage` keeps a copy
// when one is needed.
Result<const Image*> opaque_as_rgb(const Image& image, std::optional<Image>& storage);

// Whether any RGBA8 pixel has an alpha other than 255.
bool has_transparency(const Image& rgba8);

}  // namespace morfanto::native::imaging::encoding
