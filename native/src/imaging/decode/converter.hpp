// Runs an outside image converter.
#pragma once

#include <string>
#include <vector>

namespace morfanto::native::imaging::decode {

// Starts a program found by its bare name through the search path, with its standard input,
// output and error on /dev/null, and waits for it. True when it started and exited with 0.
// It runs in `folder`, which also receives ImageMagick's scratch files.
bool run_converter(const std::vector<std::string>& arguments, const std::string& folder);

}  // namespace morfanto::native::imaging::decode
