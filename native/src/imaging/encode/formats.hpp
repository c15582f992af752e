// The output formats of imaging::save, looked up by their exact lower-case names.
#pragma once

#include <optional>
#include <string_view>

namespace morfanto::native::imaging::encoding {

enum class OutputFormat { jpeg, png, webp, avif, tiff, gif, bmp };

// "jpeg"/"jpg", "png", "webp", "avif", "tiff"/"tif", "gif" or "bmp"; any other text, including
// other cases of these, gives none.
std::optional<OutputFormat> output_format(std::string_view name);

}  // namespace morfanto::native::imaging::encoding
