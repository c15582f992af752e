#include "imaging/job/replace_output.hpp"

#include "common/file_replacement.hpp"
#include "common/os_error.hpp"
#include "common/text.hpp"
#include "imaging/encode/formats.hpp"
#include "imaging/encode/replacing_output.hpp"

namespace morfanto::native::imaging {
namespace {

// A finished file that cannot be put in place at `output`, in imaging::save's words for the
// format: WebP and BMP give the path and the system's error.
Error unwritable(Error cause, const std::string& output, const std::string& format) {
  const auto chosen = encoding::output_format(format);
  if (chosen == encoding::OutputFormat::webp || chosen == encoding::OutputFormat::bmp) {
    return path_error(output, std::move(cause));
  }
  return std::move(cause).context("Impossibile scrivere " + utf8_lossy(output));
}

}  // namespace

Status save_replacing(const Image& image, const std::string& output, const std::string& format,
                      std::uint8_t quality, IccProfile profile) {
  if (auto made = make_parent_folders(output); !made) return path_error(output, made.error());
  ReplacingOutput replacing(output);
  if (auto saved =
          save_through(image, output, format, quality, std::move(profile), replacing.opener());
      !saved) {
    return saved;
  }
  if (auto committed = replacing.commit(); !committed) {
    return unwritable(std::move(committed).error(), output, format);
  }
  return Unit{};
}

}  // namespace morfanto::native::imaging
