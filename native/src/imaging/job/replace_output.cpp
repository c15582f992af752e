#include "imaging/job/replace_output.hpp"

#include <filesystem>
#include <system_error>

#include "common/os_error.hpp"
#include "common/text.hpp"
#include "imaging/encode.hpp"
#include "imaging/encode/formats.hpp"
#include "imaging/encode/temporary_beside.hpp"

namespace morfanto::native::imaging {
namespace {

Status make_parent_folders(const std::string& output) {
  const std::filesystem::path parent = std::filesystem::path(output).parent_path();
  if (parent.empty()) return Unit{};
  std::error_code failure;
  std::filesystem::create_directories(parent, failure);
  if (failure) return os_error(failure.value());
  return Unit{};
}

// A file that cannot be made or put in place at `output`, in imaging::save's words for the
// format: WebP and BMP give the system's error alone.
Error unwritable(Error cause, const std::string& output, encoding::OutputFormat format) {
  if (format == encoding::OutputFormat::webp || format == encoding::OutputFormat::bmp) {
    return cause;
  }
  return std::move(cause).context("Impossibile scrivere " + utf8_lossy(output));
}

}  // namespace

Status save_replacing(const Image& image, const std::string& output, const std::string& format,
                      std::uint8_t quality, IccProfile profile) {
  if (auto made = make_parent_folders(output); !made) return made;
  const auto chosen = encoding::output_format(format);
  if (!chosen) return Error("Formato di uscita non supportato: " + utf8_lossy(format));
  auto temporary = create_temporary_beside(output);
  if (!temporary) return unwritable(std::move(temporary).error(), output, *chosen);
  Status saved = save(image, temporary.value(), format, quality, std::move(profile));
  if (saved) {
    saved = move_into_place(temporary.value(), output);
    if (!saved) saved = unwritable(std::move(saved).error(), output, *chosen);
  }
  if (!saved) discard_temporary(temporary.value());
  return saved;
}

}  // namespace morfanto::native::imaging
