/*
 * Loads an image file as a page: open_image decodes it, page_pix converts and shrinks it, and each
 * failure becomes a LoadFailure whose kind says whether the file itself could not be opened or
 * could not be decoded.
 */
#include "page_source.hpp"

#include <utility>

#include "imaging/decode.hpp"
#include "page_image.hpp"

namespace morfanto::ocr {

namespace {

// The decoder's reason without the message that names the path: the tool names it itself.
std::string reason_of(const Error& error) {
  const std::vector<std::string>& chain = error.chain();
  // With fewer than two messages there is no inner reason to keep, so the whole message is used.
  if (chain.size() < 2) return error.message();
  // chain[0] is dropped and the remaining messages are joined with ": ".
  std::string reason = chain[1];
  for (std::size_t i = 2; i < chain.size(); ++i) reason += ": " + chain[i];
  return reason;
}

}  // namespace

std::variant<PixPtr, LoadFailure> load_page(const std::string& path) {
  auto decoded = native::imaging::open_image(path);
  if (!decoded) {
    const bool opening = native::imaging::is_unreadable_file(decoded.error());
    return LoadFailure{opening ? LoadFailure::Kind::CannotOpen : LoadFailure::Kind::CannotRead,
                       reason_of(decoded.error())};
  }
  // The decoded image is moved in, so page_pix can free its pixels before returning.
  PixPtr pix = page_pix(std::move(decoded->image));
  if (!pix) return LoadFailure{LoadFailure::Kind::CannotRead, "l'immagine non ha pixel"};
  return pix;
}

}  // namespace morfanto::ocr
