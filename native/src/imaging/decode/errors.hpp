// The decoding errors of the image library, each a single message.
#pragma once

#include <string_view>

#include "common/result.hpp"
#include "imaging/decode/format.hpp"

namespace morfanto::native::imaging::decode {

// The file at `path` cannot be opened or read: "Impossibile leggere <path>", the system's reason as
// its cause. No converter could read it either.
Error unreadable_file_error(std::string_view path, Error cause);
bool is_unreadable_file(const Error& error);

Error undetermined_format_error();
Error unsupported_format_error(ImageFormat format);
// A file whose data the decoder cannot make sense of (cut short, garbled): the format's name and
// the decoder's text.
Error decoding_error(ImageFormat format, std::string_view detail);
// A well-formed file that uses a variant of its format this decoder does not read (a lossless
// JPEG, a BMP compression): the format's name and the decoder's text.
Error unsupported_variant_error(ImageFormat format, std::string_view detail);

// Whether the error is a decoding_error, so that the file is damaged rather than unsupported.
bool is_damaged_data(const Error& error);

}  // namespace morfanto::native::imaging::decode
