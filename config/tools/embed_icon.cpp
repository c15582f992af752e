// Build-time tool: decodes a square PNG into RGBA pixels (rows from the top) and writes them as a
// C++ source defining the window's default icon.
//
//   morfanto-embed-icon ICON.png SIZE OUTPUT.cpp
#include <png.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cpp_source_writer.hpp"

namespace {

std::vector<std::uint8_t> decode_rgba(const char* path, png_uint_32 size) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    throw std::runtime_error(std::string("cannot read ") + path + ": " + image.message);
  }
  if (image.width != size || image.height != size) {
    png_image_free(&image);
    throw std::runtime_error(std::string(path) + " is not " + std::to_string(size) + " x " +
                             std::to_string(size) + " pixels");
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error(std::string("cannot decode ") + path + ": " + message);
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned size = 0;
  const std::string_view size_text = argc == 4 ? argv[2] : "";
  const auto parsed = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  if (argc != 4 || parsed.ec != std::errc() || parsed.ptr != size_text.data() + size_text.size() ||
      size == 0) {
    std::cerr << "usage: morfanto-embed-icon ICON.png SIZE OUTPUT.cpp\n";
    return 2;
  }
  try {
    const std::vector<std::uint8_t> pixels = decode_rgba(argv[1], size);
    std::string out =
        "// Generated at build time from the window icon's PNG. Do not edit.\n"
        "#include <cstdint>\n\n"
        "#include \"config/window_icon.hpp\"\n\n"
        "namespace morfanto::config {\n"
        "namespace {\n"
        "constexpr std::uint8_t pixels[] = {" +
        morfanto::tools::byte_initialiser(pixels) +
        "};\n"
        "static_assert(sizeof pixels == window_icon_size * window_icon_size * 4);\n"
        "}  // namespace\n\n"
        "std::span<const std::uint8_t> window_icon_rgba() { return pixels; }\n\n"
        "}  // namespace morfanto::config\n";
    morfanto::tools::write_file_atomically(argv[3], out);
  } catch (const std::exception& error) {
    std::cerr << "morfanto-embed-icon: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
