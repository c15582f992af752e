// Keeps the recogniser on one thread.
#pragma once

namespace morfanto::ocr {

// Tesseract parallelises with OpenMP, which reads OMP_THREAD_LIMIT once while the program loads,
// before main. Several copies of the tool running at once each start a full set of threads and
// slow one another down many times over. When the variable is not set, this sets it to 1 and
// replaces the process with a fresh run of the same program (same process, no child); it returns
// when the variable was already set or the program could not be run again.
void run_single_threaded(char** argv);

}  // namespace morfanto::ocr
