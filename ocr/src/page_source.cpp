#include "page_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "imaging/decode.hpp"
#include "page_image.hpp"

namespace morfanto::ocr {

namespace {

bool is_readable_file(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  const bool file = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  close(fd);
  return file;
}

}  // namespace

std::variant<PixPtr, LoadFailure> load_page(const std::string& path) {
  if (!is_readable_file(path)) return LoadFailure::CannotOpen;
  auto decoded = native::imaging::open_image(path);
  if (!decoded) return LoadFailure::CannotRead;
  PixPtr pix = page_pix(std::move(decoded->image));
  if (!pix) return LoadFailure::CannotRead;
  return pix;
}

}  // namespace morfanto::ocr
