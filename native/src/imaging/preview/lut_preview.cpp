// imaging::lut_preview: one sample picture before and after a ".cube" table, for the LUT tool.
#include "imaging/convert.hpp"
#include "imaging/decode.hpp"
#include "imaging/encode.hpp"
#include "imaging/preview.hpp"
#include "imaging/preview/fit.hpp"
#include "lut/lut.hpp"

namespace morfanto::native::imaging {

// Decodes the image and fits it to the width. The "before" JPEG is encoded in the fitted image's
// own form. The image is then converted to RGBA8 and passed through the table to encode "after",
// so both JPEGs have the same size.
Result<LutPreview> lut_preview(const std::string& image_path, const std::string& cube_path,
                               std::uint32_t width) {
  auto opened = open_image(image_path);
  if (!opened) return std::move(opened).error();
  // The ICC profile is discarded and is not used for either preview.
  opened->icc.reset();
  auto fitted =
      preview::fit_to_width(std::move(opened->image), width, transform::ResizeFilter::Lanczos3);
  if (!fitted) return std::move(fitted).error();

  LutPreview preview;
  auto before = encode_jpeg(fitted.value(), 85);
  if (!before) return std::move(before).error();
  preview.before = std::move(before).value();

  Image rgba8 = std::move(fitted).value();
  if (rgba8.form != PixelForm::Rgba8) {
    auto converted = to_rgba8(rgba8);
    if (!converted) return std::move(converted).error();
    rgba8 = std::move(converted).value();
  }
  // The table is loaded only after "before" is encoded, so a bad ".cube" file fails after the
  // decoding and fitting work is already done.
  auto table = lut::Lut::load(cube_path);
  if (!table) return std::move(table).error();
  table->apply_rgba8(rgba8.pixels, 4);

  auto after = encode_jpeg(rgba8, 85);
  if (!after) return std::move(after).error();
  preview.after = std::move(after).value();
  return preview;
}

}  // namespace morfanto::native::imaging
