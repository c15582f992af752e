// Image formats: recognised by file extension and by the signature at the start of a file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace morfanto::native::imaging::decode {

enum class ImageFormat {
  Png,
  Jpeg,
  Gif,
  WebP,
  Tiff,
  Bmp,
  Ico,
  // Known by name and signature, but without a decoder in this library.
  Pnm,
  Tga,
  Dds,
  Hdr,
  OpenExr,
  Farbfeld,
  Qoi,
  Avif,
  Heif,
};

// How many leading bytes the signature test looks at.
inline constexpr std::size_t kSignatureLength = 16;

std::string_view format_name(ImageFormat format);

// The format that a path's extension names, case-insensitively; none for an unknown extension.
std::optional<ImageFormat> format_from_extension(std::string_view path);

// The format whose signature the first bytes of a file carry; none when nothing matches.
std::optional<ImageFormat> format_from_signature(std::span<const std::uint8_t> head);

bool has_decoder(ImageFormat format);

}  // namespace morfanto::native::imaging::decode
