/*
 * Maps a format name to its OutputFormat by a linear scan of a fixed table.
 */
#include "imaging/encode/formats.hpp"

#include <array>
#include <utility>

namespace morfanto::native::imaging::encoding {

std::optional<OutputFormat> output_format(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, OutputFormat>, 9> kTable = {{
      {"jpeg", OutputFormat::jpeg},
      {"jpg", OutputFormat::jpeg},
      {"png", OutputFormat::png},
      {"webp", OutputFormat::webp},
      {"avif", OutputFormat::avif},
      {"tiff", OutputFormat::tiff},
      {"tif", OutputFormat::tiff},
      {"gif", OutputFormat::gif},
      {"bmp", OutputFormat::bmp},
  }};
  // The comparison is exact byte equality, so "JPG" or " png" match nothing and give nullopt.
  for (const auto& [text, format] : kTable) {
    if (text == name) return format;
  }
  return std::nullopt;
}

}  // namespace morfanto::native::imaging::encoding
