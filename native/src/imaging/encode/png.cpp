/*
 * Encodes RGB or RGBA images as PNG straight onto a Sink. write_png emits the signature, IHDR and
 * an optional iCCP. It then passes each row through filter_row, after swapping 16-bit rows to
 * big-endian, and feeds the filter byte plus the filtered bytes into IdatWriter. IdatWriter's
 * deflate output is cut into IDAT chunks of up to 64 KiB. write_chunk frames every chunk with its
 * length and a CRC.
 */
#include "imaging/encode/png.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "imaging/convert.hpp"
#include "imaging/encode/dimensions.hpp"

namespace morfanto::native::imaging::encoding {
namespace {

constexpr std::uint64_t kPngLargestSide = 0x7FFFFFFF;
// Size of the deflate output buffer, and so also the largest IDAT payload.
constexpr std::size_t kIdatSize = 65536;

unsigned score(const std::uint8_t* bytes, std::size_t size) {
  unsigned long long total = 0;
  for (std::size_t i = 0; i < size; ++i)
    total += std::abs(static_cast<int>(static_cast<std::int8_t>(bytes[i])));
  // Clamped to UINT_MAX so a very long row cannot wrap around.
  return total > UINT_MAX ? UINT_MAX : static_cast<unsigned>(total);
}

std::uint8_t paeth_predictor(int a, int b, int c) {
  // Picks whichever of left a, above b and upper-left c lies nearest to a+b−c, with ties
  // preferring a, then b. Example: a=10, b=20, c=15 gives p=15 and distances 5, 5, 0, so c wins.
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

void apply_filter(PngFilter filter, const std::uint8_t* previous, const std::uint8_t* row,
                  std::size_t size, std::size_t bpp, std::uint8_t* out) {
  for (std::size_t i = 0; i < size; ++i) {
    // Bytes before the row's first full pixel have no left neighbour and count as 0; bpp is the
    // distance back to the same sample.
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = previous[i];
    const int c = i >= bpp ? previous[i - bpp] : 0;
    int predicted = 0;
    switch (filter) {
      case PngFilter::sub:
        predicted = a;
        break;
      case PngFilter::up:
        predicted = b;
        break;
      case PngFilter::average:
        // The mean is taken without wrapping: a=200, b=100 predicts 150.
        predicted = (a + b) / 2;
        break;
      case PngFilter::paeth:
        predicted = paeth_predictor(a, b, c);
        break;
      case PngFilter::none:
        break;
    }
    // The difference wraps modulo 256, as PNG decoders expect.
    out[i] = static_cast<std::uint8_t>(row[i] - predicted);
  }
}

void put_u32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

Status write_chunk(Sink& sink, const char type[4], const std::uint8_t* data, std::size_t size) {
  // PNG chunk lengths are limited to 2^31−1.
  if (size > 0x7FFFFFFF) return Error("PNG chunk too large");
  std::array<std::uint8_t, 8> head{};
  put_u32(head.data(), static_cast<std::uint32_t>(size));
  std::memcpy(head.data() + 4, type, 4);
  // The CRC covers the type and the data, not the length.
  uLong crc = crc32(0L, head.data() + 4, 4);
  if (size > 0) crc = crc32_z(crc, data, size);
  std::array<std::uint8_t, 4> tail{};
  put_u32(tail.data(), static_cast<std::uint32_t>(crc));
  if (auto s = sink.write(head.data(), head.size()); !s) return s;
  if (size > 0) {
    if (auto s = sink.write(data, size); !s) return s;
  }
  return sink.write(tail.data(), tail.size());
}

// zlib's deflate stream feeding IDAT chunks.
class IdatWriter {
 public:
  explicit IdatWriter(Sink& sink) : sink_(sink), out_(kIdatSize) {}
  ~IdatWriter() {
    if (started_) deflateEnd(&stream_);
  }

  Status start() {
    if (deflateInit(&stream_, 9) != Z_OK) return Error("zlib could not start compressing");
    started_ = true;
    stream_.next_out = out_.data();
    stream_.avail_out = static_cast<uInt>(out_.size());
    return Unit{};
  }

  Status add(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      // avail_in is a uInt, so very large inputs are fed in pieces that fit it.
      const std::size_t piece = std::min<std::size_t>(size, std::numeric_limits<uInt>::max());
      stream_.next_in = const_cast<Bytef*>(data);
      stream_.avail_in = static_cast<uInt>(piece);
      if (auto s = run(Z_NO_FLUSH); !s) return s;
      data += piece;
      size -= piece;
    }
    return Unit{};
  }

  Status finish() {
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    if (auto s = run(Z_FINISH); !s) return s;
    return emit();
  }

 private:
  Status run(int flush) {
    for (;;) {
      const int result = deflate(&stream_, flush);
      if (result == Z_STREAM_ERROR) return Error("zlib failed while compressing");
      // A full output buffer becomes one IDAT chunk, and deflate runs again, since it may still
      // hold pending output.
      if (stream_.avail_out == 0) {
        if (auto s = emit(); !s) return s;
        continue;
      }
      // With Z_NO_FLUSH the loop ends once all input is consumed with room left over; with
      // Z_FINISH it ends only when deflate reports the stream's end.
      if (flush == Z_FINISH ? result == Z_STREAM_END : stream_.avail_in == 0) return Unit{};
    }
  }

  Status emit() {
    const std::size_t used = out_.size() - stream_.avail_out;
    stream_.next_out = out_.data();
    stream_.avail_out = static_cast<uInt>(out_.size());
    // An empty buffer produces no chunk, so finish never writes an empty IDAT.
    if (used == 0) return Unit{};
    return write_chunk(sink_, "IDAT", out_.data(), used);
  }

  Sink& sink_;
  std::vector<std::uint8_t> out_;
  z_stream stream_{};
  bool started_ = false;
};

Status write_iccp(Sink& sink, const std::vector<std::uint8_t>& profile) {
  // compressBound gives enough room for any input, and compress2 then shrinks packed_size to the
  // real length.
  uLongf packed_size = compressBound(static_cast<uLong>(profile.size()));
  std::vector<std::uint8_t> data(3 + packed_size);
  data[0] = '_';  // profile name
  data[1] = 0;
  data[2] = 0;  // compression method: deflate
  if (compress2(data.data() + 3, &packed_size, profile.data(), static_cast<uLong>(profile.size()),
                9) != Z_OK) {
    return Error("zlib could not compress the ICC profile");
  }
  return write_chunk(sink, "iCCP", data.data(), 3 + packed_size);
}

}  // namespace

FilteredRow filter_row(const std::uint8_t* previous, const std::uint8_t* row, std::size_t size,
                       std::size_t bytes_per_pixel, std::vector<std::uint8_t>& candidates) {
  constexpr std::array<PngFilter, 4> kOrder = {PngFilter::up, PngFilter::sub, PngFilter::average,
                                               PngFilter::paeth};
  // The scratch buffer holds one slot per filter and only grows, so reusing it across rows avoids
  // reallocating.
  if (candidates.size() < 4 * size) candidates.resize(4 * size);
  FilteredRow best{PngFilter::up, candidates.data()};
  unsigned best_score = UINT_MAX;
  for (std::size_t k = 0; k < kOrder.size(); ++k) {
    std::uint8_t* out = candidates.data() + k * size;
    apply_filter(kOrder[k], previous, row, size, bytes_per_pixel, out);
    const unsigned s = score(out, size);
    // With <=, a later filter replaces an earlier one on an equal score; starting from UINT_MAX,
    // the first filter is always taken.
    if (s <= best_score) {
      best = {kOrder[k], out};
      best_score = s;
    }
    // A score of 0 cannot be beaten, so the remaining filters are skipped.
    if (s == 0) break;
  }
  return best;
}

Status write_png(const Image& image, const std::vector<std::uint8_t>* profile, Sink& sink) {
  std::uint8_t colour_type;
  switch (image.form) {
    case PixelForm::Rgb8:
    case PixelForm::Rgb16:
      colour_type = 2;
      break;
    case PixelForm::Rgba8:
    case PixelForm::Rgba16:
      colour_type = 6;
      break;
    default:
      return Error("the PNG encoder takes RGB or RGBA pixels");
  }
  if (auto checked = check_pixels(image); !checked) return checked;
  if (auto fits = check_dimensions(image, "PNG", kPngLargestSide); !fits) return fits;
  const std::size_t depth = bytes_per_channel(image.form);
  const std::size_t bpp = image.bytes_per_pixel();
  const std::size_t row_size = static_cast<std::size_t>(image.width) * bpp;

  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (auto s = sink.write(kSignature, sizeof kSignature); !s) return s;
  std::array<std::uint8_t, 13> header{};
  put_u32(header.data(), image.width);
  put_u32(header.data() + 4, image.height);
  header[8] = static_cast<std::uint8_t>(depth * 8);
  header[9] = colour_type;  // compression, filter method and interlacing stay 0
  if (auto s = write_chunk(sink, "IHDR", header.data(), header.size()); !s) return s;
  if (profile && !profile->empty()) {
    if (auto s = write_iccp(sink, *profile); !s) return s;
  }

  IdatWriter idat(sink);
  if (auto s = idat.start(); !s) return s;
  std::vector<std::uint8_t> previous(row_size, 0), wide_row, candidates;
  if (depth == 2) wide_row.resize(row_size);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.pixels.data() + y * row_size;
    if (depth == 2) {
      // 16-bit samples go big-endian.
      for (std::size_t i = 0; i < row_size; i += 2) {
        std::uint16_t v;
        // memcpy reads the sample in the machine's byte order without needing alignment.
        std::memcpy(&v, row + i, 2);
        wide_row[i] = static_cast<std::uint8_t>(v >> 8);
        wide_row[i + 1] = static_cast<std::uint8_t>(v);
      }
      row = wide_row.data();
    }
    const FilteredRow filtered = filter_row(previous.data(), row, row_size, bpp, candidates);
    const std::uint8_t type = static_cast<std::uint8_t>(filtered.filter);
    if (auto s = idat.add(&type, 1); !s) return s;
    if (auto s = idat.add(filtered.bytes, row_size); !s) return s;
    // The unfiltered row, big-endian when 16-bit, becomes the next row's reference, since PNG
    // filters predict from the raw bytes.
    std::memcpy(previous.data(), row, row_size);
  }
  if (auto s = idat.finish(); !s) return s;
  return write_chunk(sink, "IEND", nullptr, 0);
}

}  // namespace morfanto::native::imaging::encoding
