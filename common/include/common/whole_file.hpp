// Whole-file reads and writes, from and into memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace morfanto {

// The largest file read whole. The biggest files the interface reads whole are the PDF documents
// of the PDF tool (handed to the renderer as bytes); scanned books run to a few hundred MiB, so
// 1 GiB keeps them while a wrong path (a huge disk image, a sparse file) cannot exhaust memory.
inline constexpr std::uint64_t largest_whole_read = std::uint64_t{1} << 30;

// Reads a whole regular file into `contents`, which is filled in place (no second copy). Other
// kinds of file (folders, devices, FIFOs, sockets) and files above `limit` bytes are refused
// without being read. The error's text does not name the path.
Status read_whole_file(const std::string& path, std::vector<std::uint8_t>& contents,
                       std::uint64_t limit = largest_whole_read);
Status read_whole_file(const std::string& path, std::string& contents,
                       std::uint64_t limit = largest_whole_read);

// Replaces the file's content with `data` through a FileReplacement (common/file_replacement.hpp),
// so that a failure leaves the old content untouched. An existing target keeps its permission
// bits; a new one gets mode 0666 before the umask. A symbolic link is followed to the file it
// names. The error's text does not name the path.
Status write_whole_file(const std::string& path, std::string_view data);

// The texts of its refusals.
inline constexpr std::string_view nul_in_file_name = "file name contained an unexpected NUL byte";
// Whole-file reads and writes take regular files only: a folder, a device, a FIFO or a socket
// has no content that fits in memory, or would block the thread that reads it.
inline constexpr std::string_view is_a_folder_not_a_file = "è una cartella, non un file";
inline constexpr std::string_view not_a_regular_file = "non è un file regolare";
// "file troppo grande (più di 1 GiB)": the limit in the largest whole unit.
std::string too_large_text(std::uint64_t limit);

// A path with a NUL byte would be cut short at the system call, so it is refused before.
inline bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

}  // namespace morfanto
