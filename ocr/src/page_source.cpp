#include "page_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "common/text.hpp"
#include "common/unique_fd.hpp"
#include "common/whole_file.hpp"
#include "imaging/decode.hpp"
#include "page_image.hpp"

namespace morfanto::ocr {

namespace {

// Why the path holds no file to read, if it does not. O_NONBLOCK keeps the open of a FIFO from
// waiting for a writer.
std::optional<std::string> unreadable(const std::string& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.is_open()) return system_error_text(errno);
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return system_error_text(errno);
  if (S_ISDIR(info.st_mode)) return std::string(is_a_folder_not_a_file);
  if (!S_ISREG(info.st_mode)) return std::string(not_a_regular_file);
  return std::nullopt;
}

// The decoder's reason without the message that names the path: the tool names it itself.
std::string reason_of(const Error& error) {
  const std::vector<std::string>& chain = error.chain();
  if (chain.size() < 2) return error.message();
  std::string reason = chain[1];
  for (std::size_t i = 2; i < chain.size(); ++i) reason += ": " + chain[i];
  return reason;
}

}  // namespace

std::variant<PixPtr, LoadFailure> load_page(const std::string& path) {
  if (auto reason = unreadable(path))
    return LoadFailure{LoadFailure::Kind::CannotOpen, std::move(*reason)};
  auto decoded = native::imaging::open_image(path);
  if (!decoded) return LoadFailure{LoadFailure::Kind::CannotRead, reason_of(decoded.error())};
  PixPtr pix = page_pix(std::move(decoded->image));
  if (!pix) return LoadFailure{LoadFailure::Kind::CannotRead, "l'immagine non ha pixel"};
  return pix;
}

}  // namespace morfanto::ocr
