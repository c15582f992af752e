// The JSON form of the image job record: `ImageJob` with its `Crop` and `Filters`.
#pragma once

#include "common/result.hpp"
#include "dispatch/call.hpp"
#include "imaging/job.hpp"

namespace morfanto::commands::library {

// Decodes an ImageJob from a JSON object or from an array of its fields in declared order.
// Object keys are examined in byte order of their names; keys that name no field are ignored; the
// first value of a wrong type fails the decoding with a message that names its field; then the
// first missing required field fails it with "missing field `<key>`". Crop and Filters inside
// follow the same rules. The message is the decoder's alone, without the command or the key.
Result<native::imaging::ImageJob> decode_image_job(const Json& value);

}  // namespace morfanto::commands::library
