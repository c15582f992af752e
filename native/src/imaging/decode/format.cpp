/*
 * Maps files to image formats in two ways. One looks up the path's extension in a fixed table. The
 * other tests the leading bytes against magic signatures, a RIFF container, the Netpbm pattern and
 * the major brand of an ISO base media file. format_name gives each format's display text, and
 * has_decoder marks the formats this library decodes itself.
 */
#include "imaging/decode/format.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "common/path.hpp"

namespace morfanto::native::imaging::decode {

namespace {

struct Extension {
  std::string_view name;
  ImageFormat format;
};

// Compared exactly against what extension_of returns, so every name here is written in lower case.
constexpr std::array kExtensions{
    Extension{"png", ImageFormat::Png},     Extension{"jpg", ImageFormat::Jpeg},
    Extension{"jpeg", ImageFormat::Jpeg},   Extension{"jpe", ImageFormat::Jpeg},
    Extension{"jfif", ImageFormat::Jpeg},   Extension{"gif", ImageFormat::Gif},
    Extension{"webp", ImageFormat::WebP},   Extension{"tif", ImageFormat::Tiff},
    Extension{"tiff", ImageFormat::Tiff},   Extension{"bmp", ImageFormat::Bmp},
    Extension{"ico", ImageFormat::Ico},     Extension{"pbm", ImageFormat::Pnm},
    Extension{"pgm", ImageFormat::Pnm},     Extension{"ppm", ImageFormat::Pnm},
    Extension{"pam", ImageFormat::Pnm},     Extension{"pnm", ImageFormat::Pnm},
    Extension{"tga", ImageFormat::Tga},     Extension{"dds", ImageFormat::Dds},
    Extension{"hdr", ImageFormat::Hdr},     Extension{"exr", ImageFormat::OpenExr},
    Extension{"ff", ImageFormat::Farbfeld}, Extension{"qoi", ImageFormat::Qoi},
    Extension{"avif", ImageFormat::Avif},   Extension{"heic", ImageFormat::Heif},
    Extension{"heif", ImageFormat::Heif},
};

struct Signature {
  std::string_view bytes;
  ImageFormat format;
};

using namespace std::string_view_literals;

// Tried in order, and the first match wins; the head must be at least as long as an entry's bytes,
// so a file shorter than a signature never matches it.
constexpr std::array kSignatures{
    Signature{"\x89PNG\r\n\x1a\n"sv, ImageFormat::Png},
    Signature{"\xff\xd8\xff"sv, ImageFormat::Jpeg},
    Signature{"GIF87a"sv, ImageFormat::Gif},
    Signature{"GIF89a"sv, ImageFormat::Gif},
    Signature{"II*\0"sv, ImageFormat::Tiff},
    Signature{"MM\0*"sv, ImageFormat::Tiff},
    Signature{"II+\0"sv, ImageFormat::Tiff},  // BigTIFF
    Signature{"MM\0+"sv, ImageFormat::Tiff},
    Signature{"BM"sv, ImageFormat::Bmp},
    Signature{"\0\0\1\0"sv, ImageFormat::Ico},
    Signature{"DDS "sv, ImageFormat::Dds},
    Signature{"#?RADIANCE"sv, ImageFormat::Hdr},
    Signature{"\x76\x2f\x31\x01"sv, ImageFormat::OpenExr},
    Signature{"farbfeld"sv, ImageFormat::Farbfeld},
    Signature{"qoif"sv, ImageFormat::Qoi},
};

bool starts_with(std::span<const std::uint8_t> head, std::string_view bytes) {
  return head.size() >= bytes.size() && std::memcmp(head.data(), bytes.data(), bytes.size()) == 0;
}

bool bytes_at(std::span<const std::uint8_t> head, std::size_t offset, std::string_view bytes) {
  // The size test comes first because subspan with an offset past the end is not allowed; an
  // offset equal to the size leaves an empty span.
  return head.size() >= offset && starts_with(head.subspan(offset), bytes);
}

// ISO base media files (HEIF, AVIF) name their kind by the major brand of the "ftyp" box.
std::optional<ImageFormat> format_from_brand(std::span<const std::uint8_t> head) {
  // A box starts with a four-byte size and then its type, so "ftyp" sits at offset 4 and the major
  // brand at 8, both within the 16-byte head.
  if (!bytes_at(head, 4, "ftyp")) return std::nullopt;
  for (std::string_view brand : {"avif"sv, "avis"sv}) {
    if (bytes_at(head, 8, brand)) return ImageFormat::Avif;
  }
  for (std::string_view brand :
       {"heic"sv, "heix"sv, "heim"sv, "heis"sv, "hevc"sv, "hevx"sv, "mif1"sv, "msf1"sv}) {
    if (bytes_at(head, 8, brand)) return ImageFormat::Heif;
  }
  return std::nullopt;
}

}  // namespace

std::string_view format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return "PNG";
    case ImageFormat::Jpeg:
      return "JPEG";
    case ImageFormat::Gif:
      return "GIF";
    case ImageFormat::WebP:
      return "WebP";
    case ImageFormat::Tiff:
      return "TIFF";
    case ImageFormat::Bmp:
      return "BMP";
    case ImageFormat::Ico:
      return "ICO";
    case ImageFormat::Pnm:
      return "PNM";
    case ImageFormat::Tga:
      return "TGA";
    case ImageFormat::Dds:
      return "DDS";
    case ImageFormat::Hdr:
      return "HDR";
    case ImageFormat::OpenExr:
      return "OpenEXR";
    case ImageFormat::Farbfeld:
      return "farbfeld";
    case ImageFormat::Qoi:
      return "QOI";
    case ImageFormat::Avif:
      return "AVIF";
    case ImageFormat::Heif:
      return "HEIF";
  }
  // Reached only for a value outside the enumerators, since each one has a case above.
  return "unknown";
}

std::optional<ImageFormat> format_from_extension(std::string_view path) {
  const std::string extension = extension_of(path);
  // A path without an extension gives none at once, and a name missing from the table gives none
  // after the scan.
  if (extension.empty()) return std::nullopt;
  for (const auto& entry : kExtensions) {
    if (entry.name == extension) return entry.format;
  }
  return std::nullopt;
}

std::optional<ImageFormat> format_from_signature(std::span<const std::uint8_t> head) {
  for (const auto& entry : kSignatures) {
    if (starts_with(head, entry.bytes)) return entry.format;
  }
  // A WebP file is a RIFF container: "RIFF" at offset 0, a four-byte size, then "WEBP" at offset
  // 8.
  if (bytes_at(head, 0, "RIFF") && bytes_at(head, 8, "WEBP")) return ImageFormat::WebP;
  // Netpbm: "P1" to "P7".
  if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7') {
    return ImageFormat::Pnm;
  }
  // The brand test runs last; a head that matched nothing earlier and has no "ftyp" box gives
  // none.
  return format_from_brand(head);
}

// Must list exactly the formats that run_decoder handles; a format added there but not here is
// reported as unsupported before any decoding.
bool has_decoder(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
    case ImageFormat::Jpeg:
    case ImageFormat::Gif:
    case ImageFormat::WebP:
    case ImageFormat::Tiff:
    case ImageFormat::Bmp:
    case ImageFormat::Ico:
      return true;
    default:
      return false;
  }
}

}  // namespace morfanto::native::imaging::decode
