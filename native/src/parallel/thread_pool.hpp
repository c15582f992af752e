// The process-wide pool for image and signal work: one set of worker threads shared by every
// caller, so that several jobs running at once do not each start a thread per core.
#pragma once

#include <cstddef>
#include <functional>

namespace morfanto::native::parallel {

// How many threads may work on one range at once: the pool's workers plus the caller.
std::size_t thread_count();

// Calls body(begin, end) for consecutive pieces of [0, count), each of at most `grain` items
// (at least 1), and returns once every piece is done. The calling thread works on the pieces too,
// so the call makes progress even while every worker is busy with other callers' pieces, and a
// body may itself call for_ranges. The first exception a piece throws is rethrown here after all
// pieces have ended.
void for_ranges(std::size_t count, std::size_t grain,
                const std::function<void(std::size_t begin, std::size_t end)>& body);

// A grain that cuts `count` items into a few pieces per thread, none smaller than `minimum`.
std::size_t grain_for(std::size_t count, std::size_t minimum);

}  // namespace morfanto::native::parallel
