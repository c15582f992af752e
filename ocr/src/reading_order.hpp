// Puts recognised fragments into reading order and groups them into output lines.
#pragma once

#include <string>
#include <vector>

#include "fragment.hpp"

namespace morfanto::ocr {

// Whether a goes before b: the higher line first; within one line (centres at most half the
// smaller height apart) left to right.
bool reads_before(const Fragment& a, const Fragment& b);

// A stable sort of the fragments by reads_before.
std::vector<Fragment> in_reading_order(std::vector<Fragment> fragments);

// Joins each fragment to the line of the fragment before it when their centres are less than half
// the smaller height apart, with two blanks between the texts; otherwise starts a new line.
std::vector<std::string> group_into_lines(const std::vector<Fragment>& sorted);

// The lines joined with "\n", followed by one "\n".
std::string output_text(const std::vector<std::string>& lines);

}  // namespace morfanto::ocr
