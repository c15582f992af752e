// imaging::thumbnail: the queue's small pictures, made in memory.
#include "imaging/decode.hpp"
#include "imaging/encode.hpp"
#include "imaging/preview.hpp"
#include "imaging/preview/fit.hpp"

namespace morfanto::native::imaging {

// Opens and decodes the file, fits it to the requested width with the triangle filter and encodes
// the result as JPEG bytes; a failure at opening or fitting comes back as that error.
Result<std::vector<std::uint8_t>> thumbnail(const std::string& path, std::uint32_t width) {
  auto opened = open_image(path);
  if (!opened) return std::move(opened).error();
  opened->icc.reset();
  auto fitted =
      preview::fit_to_width(std::move(opened->image), width, transform::ResizeFilter::Triangle);
  if (!fitted) return std::move(fitted).error();
  return encode_jpeg(fitted.value(), 82);
}

}  // namespace morfanto::native::imaging
