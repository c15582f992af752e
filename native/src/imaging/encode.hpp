// Encoding images to files and to memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "imaging/encode/output_file.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging {

// Writes the image to `output` in `format` ("jpeg", "jpg", "png", "webp", "avif", "tiff", "tif",
// "gif" or "bmp", exactly), creating missing parent folders first. The quality (held to 1..100)
// serves JPEG, WebP and AVIF; the profile is embedded by JPEG and PNG only. The system's errors
// name `output`.
Status save(const Image& image, const std::string& output, const std::string& format,
            std::uint8_t quality, IccProfile profile);

// A JPEG file in memory: flattened on white, no profile.
Result<std::vector<std::uint8_t>> encode_jpeg(const Image& image, std::uint8_t quality);

// Creates or truncates the file; a failure reads "Impossibile scrivere <path>" with the
// system's error as its cause.
Result<OutputFile> create_output(const std::string& path);

// RGB8: every pixel composited onto white by its alpha, in exact integer arithmetic.
Result<Image> flatten_on_white(const Image& image);

// RGB8 when every alpha is 255 after conversion to 8 bits, else RGBA8.
Result<Image> rgb_if_opaque(const Image& image);

// Writes the image in the format its path's extension names (case-insensitive): "bmp" (RGB8),
// "png" and "tif"/"tiff" (RGB or RGBA, 8 or 16 bits), "jpg"/"jpeg" (RGB8) and "gif" (RGB8 or
// RGBA8). The file is created here; a failure to create or write it is the path, ": " and the
// system's error.
Status save_by_extension(const Image& image, const std::string& path);

}  // namespace morfanto::native::imaging
