#include "reading_order.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace morfanto::ocr {

bool reads_before(const Fragment& a, const Fragment& b) {
  const double dy = std::abs(a.box.mid_y() - b.box.mid_y());
  const double tolerance = 0.5 * std::min(a.box.height, b.box.height);
  if (dy > tolerance) return a.box.mid_y() > b.box.mid_y();
  return a.box.min_x() < b.box.min_x();
}

namespace {

// Bottom-up merge sort. The comparator is not a strict weak order (the same-line relation is not
// transitive), which std::stable_sort requires; this sort stays in bounds and stable whatever the
// comparator answers.
void merge_sort(std::vector<Fragment>& items) {
  const std::size_t n = items.size();
  std::vector<Fragment> buffer(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t start = 0; start < n; start += 2 * width) {
      const std::size_t middle = std::min(start + width, n);
      const std::size_t end = std::min(start + 2 * width, n);
      std::size_t left = start, right = middle, out = start;
      while (left < middle && right < end) {
        // Take from the right run only when it strictly goes first: equal items keep their order.
        if (reads_before(items[right], items[left])) {
          buffer[out++] = std::move(items[right++]);
        } else {
          buffer[out++] = std::move(items[left++]);
        }
      }
      while (left < middle) buffer[out++] = std::move(items[left++]);
      while (right < end) buffer[out++] = std::move(items[right++]);
    }
    items.swap(buffer);
  }
}

}  // namespace

std::vector<Fragment> in_reading_order(std::vector<Fragment> fragments) {
  merge_sort(fragments);
  return fragments;
}

std::vector<std::string> group_into_lines(const std::vector<Fragment>& sorted) {
  std::vector<std::string> lines;
  std::optional<double> last_y;
  double last_height = 0;
  for (const Fragment& fragment : sorted) {
    const double mid_y = fragment.box.mid_y();
    const bool same_line =
        last_y.has_value() && !lines.empty() &&
        std::abs(*last_y - mid_y) < 0.5 * std::min(fragment.box.height, last_height);
    if (same_line) {
      lines.back() += "  ";
      lines.back() += fragment.text;
    } else {
      lines.push_back(fragment.text);
    }
    last_y = mid_y;
    last_height = fragment.box.height;
  }
  return lines;
}

std::string output_text(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  text += '\n';
  return text;
}

}  // namespace morfanto::ocr
