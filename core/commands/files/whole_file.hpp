// Whole-file reads and writes, from and into memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/call.hpp"

namespace morfanto::commands {

// The largest file read whole. The biggest files the interface reads whole are the PDF documents
// of the PDF tool (handed to the renderer as bytes); scanned books run to a few hundred MiB, so
// 1 GiB keeps them while a wrong path (a huge disk image, a sparse file) cannot exhaust memory.
inline constexpr std::uint64_t largest_whole_read = std::uint64_t{1} << 30;

// Reads a whole regular file into `contents`, which is filled in place (no second copy). Other
// kinds of file (folders, devices, FIFOs, sockets) and files above `limit` bytes are refused
// without being read. Returns the error text (without the path) on failure.
std::optional<std::string> read_whole_file(const std::string& path, Bytes& contents,
                                           std::uint64_t limit = largest_whole_read);
std::optional<std::string> read_whole_file(const std::string& path, std::string& contents,
                                           std::uint64_t limit = largest_whole_read);

// Replaces the file's content with `data` so that a failure leaves the old content untouched: the
// data goes into a new file in the same folder, is flushed to the disk, and that file is renamed
// over the target. An existing target keeps its permission bits; a new one gets mode 0666 before
// the umask. A symbolic link is followed to the file it names. Returns the error text (without the
// path) on failure.
std::optional<std::string> write_whole_file(const std::string& path, std::string_view data);

}  // namespace morfanto::commands
