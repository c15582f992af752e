#include "fixtures.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "child_process.hpp"

namespace morfanto::ocr::testing {

std::string tool_path() { return MORFANTO_OCR_TOOL; }

std::string sans_font() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

void convert(const std::vector<std::string>& arguments) {
  // ImageMagick itself, not a wrapper that an earlier PATH entry may hold.
  std::vector<std::string> argv{std::filesystem::exists("/usr/bin/convert") ? "/usr/bin/convert"
                                                                            : "convert"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const Finished finished = run(argv);
  if (finished.exit_status != 0) throw std::runtime_error("convert failed: " + finished.err);
}

void add_exif_orientation(const std::string& jpeg_path, int orientation) {
  std::ifstream in(jpeg_path, std::ios::binary);
  std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  if (jpeg.size() < 4 || jpeg.compare(0, 2, "\xFF\xD8") != 0) {
    throw std::runtime_error("not a JPEG: " + jpeg_path);
  }
  // Big-endian TIFF structure with one IFD entry: Orientation (0x0112), SHORT, count 1.
  const std::string tiff{
      "MM\x00\x2A\x00\x00\x00\x08"
      "\x00\x01"
      "\x01\x12\x00\x03\x00\x00\x00\x01",
      18};
  std::string payload = "Exif";
  payload += std::string(2, '\0');
  payload += tiff;
  payload += static_cast<char>(0);
  payload += static_cast<char>(orientation);
  payload += std::string(2, '\0');  // value padding
  payload += std::string(4, '\0');  // no next IFD
  const std::size_t length = payload.size() + 2;
  std::string segment = "\xFF\xE1";
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  segment += payload;
  // After the JFIF segment when there is one, else right after the start marker.
  std::size_t at = 2;
  if (static_cast<unsigned char>(jpeg[2]) == 0xFF && static_cast<unsigned char>(jpeg[3]) == 0xE0) {
    at = 4 + (static_cast<unsigned char>(jpeg[4]) << 8 | static_cast<unsigned char>(jpeg[5]));
  }
  jpeg.insert(at, segment);
  std::ofstream out(jpeg_path, std::ios::binary | std::ios::trunc);
  out << jpeg;
}

}  // namespace morfanto::ocr::testing
