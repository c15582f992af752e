// The decoding errors of the image library, each a single message.
#pragma once

#include <string_view>

#include "common/result.hpp"
#include "imaging/decode/format.hpp"

namespace morfanto::native::imaging::decode {

Error undetermined_format_error();
Error unsupported_format_error(ImageFormat format);
// A decoder's own failure: the format's name and the decoder's text.
Error decoding_error(ImageFormat format, std::string_view detail);

}  // namespace morfanto::native::imaging::decode
