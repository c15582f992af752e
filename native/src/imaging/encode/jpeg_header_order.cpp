/*
 * Holds the start of a JPEG stream until its header is complete. Each write appends to held_, and
 * parse splits the bytes after SOI into marker segments up to SOS. release then sends the segments
 * on with the frame header rotated in front of the first DQT, followed by any scan bytes already
 * held, and after that write passes data straight through. A stream that does not start with SOI,
 * or lacks a marker where one is expected, goes on unchanged. finish flushes a stream that never
 * reached SOS, so it must be called after the last write.
 */
#include "imaging/encode/jpeg_header_order.hpp"

#include <algorithm>

namespace morfanto::native::imaging::encoding {
namespace {

constexpr std::uint8_t kSoi = 0xD8, kSos = 0xDA, kDqt = 0xDB;

bool is_frame_header(std::uint8_t marker) {
  // SOF markers are 0xC0 to 0xCF except DHT (0xC4), JPG (0xC8) and DAC (0xCC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

Status JpegHeaderOrder::write(const std::uint8_t* data, std::size_t size) {
  if (passing_) return next_.write(data, size);
  held_.insert(held_.end(), data, data + size);
  switch (parse()) {
    case Parsed::need_more:
      return Unit{};
    case Parsed::complete:
      return release(true);
    default:
      return release(false);
  }
}

Status JpegHeaderOrder::finish() {
  if (passing_) return Unit{};
  return release(false);
}

JpegHeaderOrder::Parsed JpegHeaderOrder::parse() {
  for (;;) {
    const std::size_t left = held_.size() - parsed_;
    if (parsed_ == 0) {
      if (left < 2) return Parsed::need_more;
      if (held_[0] != 0xFF || held_[1] != kSoi) return Parsed::unknown;
      segments_.push_back({0, 2, kSoi});
      parsed_ = 2;
      continue;
    }
    if (left < 4) return Parsed::need_more;
    if (held_[parsed_] != 0xFF) return Parsed::unknown;
    const std::uint8_t marker = held_[parsed_ + 1];
    // The length field counts itself but not the 2-byte marker, so a DQT with length 67 spans 69
    // bytes.
    const std::size_t size =
        2 + (static_cast<std::size_t>(held_[parsed_ + 2]) << 8) + held_[parsed_ + 3];
    // parsed_ stays at the segment start, so the next write resumes parsing from here.
    if (left < size) return Parsed::need_more;
    segments_.push_back({parsed_, size, marker});
    parsed_ += size;
    // The bytes after the SOS header are entropy-coded scan data and are not parsed.
    if (marker == kSos) return Parsed::complete;
  }
}

Status JpegHeaderOrder::release(bool reorder) {
  passing_ = true;
  std::vector<std::uint8_t> held = std::move(held_);
  if (!reorder) return next_.write(held.data(), held.size());
  auto frame = std::find_if(segments_.begin(), segments_.end(),
                            [](const Segment& s) { return is_frame_header(s.marker); });
  auto tables = std::find_if(segments_.begin(), segments_.end(),
                             [](const Segment& s) { return s.marker == kDqt; });
  // rotate moves the frame header to where the first DQT was and shifts the segments in between
  // one place later: SOI, APP0, DQT, DQT, SOF0, DHT becomes SOI, APP0, SOF0, DQT, DQT, DHT.
  // Nothing moves when there is no DQT or it already follows the frame header.
  if (frame != segments_.end() && tables < frame) std::rotate(tables, frame, frame + 1);
  for (const Segment& segment : segments_) {
    if (auto written = next_.write(held.data() + segment.offset, segment.size); !written) {
      return written;
    }
  }
  // Scan data that arrived in the same write as the SOS header.
  return next_.write(held.data() + parsed_, held.size() - parsed_);
}

}  // namespace morfanto::native::imaging::encoding
