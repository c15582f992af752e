// The saves with the output file opened by the caller, at the moment the encoder is ready to
// write: the path itself for imaging::save, or the new file of a replacement (replacing_output).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/result.hpp"
#include "imaging/encode/output_file.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging {

// Opens the output; a failure is the system's error.
using OpenOutput = std::function<Result<OutputFile>()>;

// imaging::save after its parent folders: the same steps, checks and errors, with `output` naming
// the file in them and `open` giving the file written.
Status save_through(const Image& image, const std::string& output, const std::string& format,
                    std::uint8_t quality, IccProfile profile, const OpenOutput& open);

// save_by_extension with `path` choosing the encoder and naming the file in errors, and `open`
// giving the file written.
Status save_by_extension_through(const Image& image, const std::string& path,
                                 const OpenOutput& open);

}  // namespace morfanto::native::imaging
