// libjpeg writes the quantisation tables before the frame header; this sink passes a JPEG stream
// on with the frame header (SOF) moved just before the first quantisation table (DQT).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/encode/sink.hpp"

namespace morfanto::native::imaging::encoding {

class JpegHeaderOrder final : public Sink {
 public:
  explicit JpegHeaderOrder(Sink& next) : next_(next) {}

  Status write(const std::uint8_t* data, std::size_t size) override;
  // Passes on whatever is still held (only a stream cut short before its scan leaves any).
  Status finish();

 private:
  struct Segment {
    std::size_t offset;
    std::size_t size;
    std::uint8_t marker;
  };

  enum class Parsed { need_more, complete, unknown };

  // Splits the held bytes into segments up to and including the start of scan (SOS).
  Parsed parse();
  // Passes the held bytes on, reordered when the header was parsed completely, and from then on
  // passes everything through.
  Status release(bool reorder);

  Sink& next_;
  bool passing_ = false;
  std::vector<std::uint8_t> held_;
  std::size_t parsed_ = 0;
  std::vector<Segment> segments_;
};

}  // namespace morfanto::native::imaging::encoding
