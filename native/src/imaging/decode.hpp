// Entry points for decoding image files.
#pragma once

#include <string>

#include "common/result.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging {

// Decodes a file, turned upright by its recorded orientation, with its ICC profile; formats this
// build cannot decode go through an outside converter to a temporary PNG. A failure's message
// names the path and what went wrong ("Impossibile leggere <path>" for a file that cannot be
// opened or read, "Immagine danneggiata: <path>", "Formato immagine non supportato: <path>");
// its causes give the system's or the decoder's reason.
Result<DecodedImage> open_image(const std::string& path);

// Whether open_image failed because the file could not be opened or read (missing, a folder, a
// device or FIFO, no right to read it) rather than because of what it holds.
bool is_unreadable_file(const Error& open_image_error);

// The decoding step alone, without the outside converter.
Result<DecodedImage> decode_with_metadata(const std::string& path);

}  // namespace morfanto::native::imaging
