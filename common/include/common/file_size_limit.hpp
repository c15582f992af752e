// Writes past the file-size limit (RLIMIT_FSIZE, a shell's `ulimit -f`) fail as on a full disk.
#pragma once

namespace morfanto {

// Ignores SIGXFSZ in this process, which a shell leaves at its default: a write past the limit then
// fails with EFBIG ("File too large") and its error path runs (a replacing write removes its new
// file), instead of the process being killed in the middle of it. Call it at the start of `main`,
// before any thread starts.
void fail_writes_past_file_size_limit();

}  // namespace morfanto
