// The image job: one picture opened, cropped, resized, turned, mirrored, graded with a look-up
// table, blurred or sharpened, colour-adjusted and saved, as the interface's image presets ask.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace morfanto::native::imaging {

// A rectangle in pixels of the upright source; any numbers, held to the image when used.
struct Crop {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

// Adjustments; 0 and false are "not set". The interface's neutral values are 1 for brightness,
// saturation and contrast, which act like 0 here.
struct Filters {
  float blur = 0;        // σ in pixels, from 0.3
  float sharpen = 0;     // σ of the unsharp mask
  float brightness = 0;  // factor
  float saturation = 0;  // factor; 0 removes colour only together with grayscale
  float hue = 0;         // degrees
  float contrast = 0;    // factor around 128
  bool grayscale = false;
  bool sepia = false;
  bool negate = false;
  float vignette = 0;  // strength
};

struct ImageJob {
  std::string input;
  std::string output;
  std::string format;
  std::uint8_t quality = 85;
  std::optional<Crop> crop;
  std::optional<std::string> resize_mode;  // "short" or "exact"; anything else keeps the size
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::uint32_t rotate = 0;  // clockwise degrees; 90, 180 and 270 after mod 360 act
  bool flip_h = false;
  bool flip_v = false;
  std::optional<Filters> filters;
  std::optional<std::string> lut;  // path of a ".cube" file
  bool strip_metadata = false;
};

// Carries out the job and writes its output, which replaces the file at `output` only once it
// is complete.
Status process(const ImageJob& job);

}  // namespace morfanto::native::imaging
