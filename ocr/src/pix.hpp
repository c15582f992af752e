// Owning handle for a Leptonica image.
#pragma once

#include <allheaders.h>

#include <memory>

namespace morfanto::ocr {

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

}  // namespace morfanto::ocr
