// imaging::process: the steps of an image job in their fixed order. The geometry works in the
// source's own pixel form, so a 16-bit or float picture keeps its depth until the one conversion
// to 8-bit RGBA; every size is worked out and checked before pixels move.
#include <new>
#include <utility>

#include "imaging/convert.hpp"
#include "imaging/decode.hpp"
#include "imaging/decode/orientation.hpp"
#include "imaging/job.hpp"
#include "imaging/job/replace_output.hpp"
#include "imaging/transform/blur.hpp"
#include "imaging/transform/colour_pass.hpp"
#include "imaging/transform/geometry.hpp"
#include "imaging/transform/resample.hpp"
#include "imaging/transform/sizes.hpp"
#include "lut/lut.hpp"

namespace morfanto::native::imaging {
namespace {

using transform::Size;

// Puts the image's width and height into the Size the transform helpers take.
Size size_of(const Image& image) { return {image.width, image.height}; }

// Exif orientations that perform the job's turns and mirrors.
constexpr int kMirrorLeftRight = 2;
constexpr int kHalfTurn = 3;
constexpr int kMirrorTopBottom = 4;
constexpr int kQuarterTurn = 6;
constexpr int kThreeQuarterTurn = 8;

// Crops, resizes, turns and mirrors in that order, in the image's own pixel form. A crop that
// crop_rect rejects is skipped without error. The enlargement check runs before resize allocates
// anything.
Status reshape(Image& image, const ImageJob& job) {
  if (job.crop) {
    if (const auto rect = transform::crop_rect(*job.crop, size_of(image))) {
      transform::crop_in_place(image, *rect);
    }
  }
  if (const auto target =
          transform::resize_target(job.resize_mode, job.width, job.height, size_of(image))) {
    if (auto fits = transform::check_enlargement(size_of(image), *target, image.form); !fits) {
      return fits;
    }
    auto resized = transform::resize(image, *target, transform::ResizeFilter::Lanczos3);
    if (!resized) return std::move(resized).error();
    image = std::move(resized).value();
  }
  // Example: 450 gives 90 and a quarter turn; a value such as 45 leaves the image as it is.
  switch (job.rotate % 360) {
    case 90:
      image = decode::apply_orientation(std::move(image), kQuarterTurn);
      break;
    case 180:
      image = decode::apply_orientation(std::move(image), kHalfTurn);
      break;
    case 270:
      image = decode::apply_orientation(std::move(image), kThreeQuarterTurn);
      break;
  }
  // The top-bottom mirror is applied before the left-right one.
  if (job.flip_v) image = decode::apply_orientation(std::move(image), kMirrorTopBottom);
  if (job.flip_h) image = decode::apply_orientation(std::move(image), kMirrorLeftRight);
  return Unit{};
}

// Applies the LUT, blur, sharpening and colour pass in that order, on RGBA8 pixels only. The table
// is loaded from disk on every call, and a blur below 0.3 is ignored.
Status adjust(Image& rgba8, const ImageJob& job) {
  if (job.lut) {
    auto table = lut::Lut::load(*job.lut);
    if (!table) return std::move(table).error();
    table->apply_rgba8(rgba8.pixels, 4);
  }
  if (!job.filters) return Unit{};
  const Filters& filters = *job.filters;
  if (filters.blur >= 0.3f) {
    if (auto blurred = transform::fast_blur(rgba8, filters.blur); !blurred) return blurred;
  }
  if (filters.sharpen > 0) {
    if (auto sharpened = transform::unsharpen(rgba8, filters.sharpen); !sharpened) {
      return sharpened;
    }
  }
  if (transform::needs_colour_pass(filters)) return transform::apply_colour_pass(rgba8, filters);
  return Unit{};
}

Status run(const ImageJob& job) {
  auto opened = open_image(job.input);
  if (!opened) return std::move(opened).error();
  Image image = std::move(opened->image);
  IccProfile profile = std::move(opened->icc);

  // The conversion to RGBA8 comes after reshape, so crop and resize still see the original depth.
  if (auto shaped = reshape(image, job); !shaped) return shaped;
  if (image.form != PixelForm::Rgba8) {
    auto converted = to_rgba8(image);
    if (!converted) return std::move(converted).error();
    image = std::move(converted).value();
  }
  if (auto adjusted = adjust(image, job); !adjusted) return adjusted;
  // strip_metadata drops the ICC profile before saving.
  if (job.strip_metadata) profile.reset();
  return save_replacing(image, job.output, job.format, job.quality, std::move(profile));
}

}  // namespace

Status process(const ImageJob& job) {
  try {
    return run(job);
  } catch (const std::bad_alloc&) {
    return Error("Memoria insufficiente per elaborare l'immagine");
  }
}

}  // namespace morfanto::native::imaging
