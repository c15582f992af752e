// The readers of a running program's output streams.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/unique_fd.hpp"
#include "segment_channel.hpp"

namespace morfanto::procs {

inline constexpr std::size_t kReadSize = 8192;

// Error reader thread: splits the stream into segments ending with CR or LF, sends each decoded
// segment on the channel and keeps the tail. Closes the pipe and the channel's sending end when it
// ends; returns the tail.
std::string line_reader(UniqueFd error_pipe, SegmentChannel& segments);

// Reads the pipe to its end (a read error ends it early), closes it and returns the bytes. With a
// limit, it stops as soon as it holds more than `limit` bytes.
std::vector<std::uint8_t> byte_reader(UniqueFd output_pipe, std::size_t limit = 0);

// Reads the pipe line by line and hands each trimmed line on; stops at the end, at a read error or
// at the first line that is not valid UTF-8, and then closes the pipe at once.
void read_output_lines(UniqueFd output_pipe,
                       const std::function<void(const std::string&)>& on_line);

}  // namespace morfanto::procs
