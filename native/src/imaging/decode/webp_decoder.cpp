#include "imaging/decode/webp_decoder.hpp"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <string>

#include "imaging/decode/errors.hpp"
#include "imaging/decode/exif.hpp"
#include "imaging/decode/input_file.hpp"
#include "imaging/decode/limits.hpp"

namespace morfanto::native::imaging::decode {

namespace {

// A lossy key frame codes each 16 × 16 macroblock's prediction modes with fixed probabilities, at
// least about three bits, so a byte holds at most about 600 pixels (a flat picture measures 550).
// Lossless coding can store a flat picture in almost nothing, so there, and for the canvas of an
// animation, only far larger claims are refused.
constexpr std::uint64_t kLossyPixelsPerByte = 2048;
constexpr std::uint64_t kLosslessPixelsPerByte = 1 << 20;
constexpr int kLosslessFormat = 2;  // WebPBitstreamFeatures::format

std::string status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "unsupported feature";
    case VP8_STATUS_SUSPENDED:
      return "suspended";
    case VP8_STATUS_USER_ABORT:
      return "user abort";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "not enough data";
    default:
      return "unknown error";
  }
}

Error status_error(VP8StatusCode status) {
  if (status == VP8_STATUS_UNSUPPORTED_FEATURE) {
    return unsupported_variant_error(ImageFormat::WebP, status_text(status));
  }
  return decoding_error(ImageFormat::WebP, status_text(status));
}

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// The ICC profile and the Exif orientation from the file's ICCP and EXIF chunks.
void read_metadata(const WebPData& data, DecoderOutput& output) {
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
  if (!demux) return;
  WebPChunkIterator chunk{};
  if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
    output.icc.emplace(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
  }
  WebPDemuxReleaseChunkIterator(&chunk);
  chunk = {};
  if (WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) {
    output.orientation = exif_orientation({chunk.chunk.bytes, chunk.chunk.size});
  }
  WebPDemuxReleaseChunkIterator(&chunk);
}

struct FrameIteratorRelease {
  void operator()(WebPIterator* frame) const { WebPDemuxReleaseIterator(frame); }
};

// The first frame of an animation on a transparent canvas, as an animation decoder shows it: the
// first frame is always a key frame, so its pixels are decoded straight into place.
Result<Image> decode_first_frame(const WebPData& data) {
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
  if (!demux) return decoding_error(ImageFormat::WebP, "invalid animation");
  const std::uint32_t width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const std::uint32_t height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  WebPIterator frame{};
  if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) {
    return decoding_error(ImageFormat::WebP, "invalid animation");
  }
  std::unique_ptr<WebPIterator, FrameIteratorRelease> release(&frame);

  const StoredSize stored{std::uint64_t{width} * height, kLosslessPixelsPerByte, data.size};
  auto image = allocate_image(ImageFormat::WebP, width, height, PixelForm::Rgba8, stored);
  if (!image) return image;
  // The demuxer has checked that the frame lies within the canvas.
  const std::size_t stride = std::size_t{width} * 4;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    return decoding_error(ImageFormat::WebP, "library version mismatch");
  }
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image->pixels.data() +
                              static_cast<std::size_t>(frame.y_offset) * stride +
                              static_cast<std::size_t>(frame.x_offset) * 4;
  config.output.u.RGBA.stride = static_cast<int>(stride);
  config.output.u.RGBA.size = stride * static_cast<std::size_t>(frame.height - 1) +
                              static_cast<std::size_t>(frame.width) * 4;
  const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return status_error(status);
  return image;
}

}  // namespace

Result<DecoderOutput> decode_webp(const Input& input) {
  auto bytes = read_to_end(input);
  if (!bytes) return std::move(bytes).error();
  const WebPData data{bytes->data(), bytes->size()};

  WebPBitstreamFeatures features{};
  const VP8StatusCode status = WebPGetFeatures(data.bytes, data.size, &features);
  if (status != VP8_STATUS_OK) return status_error(status);

  DecoderOutput output;
  if (features.has_animation) {
    auto image = decode_first_frame(data);
    if (!image) return std::move(image).error();
    output.image = std::move(image).value();
  } else {
    const PixelForm form = features.has_alpha ? PixelForm::Rgba8 : PixelForm::Rgb8;
    const auto width = static_cast<std::uint32_t>(features.width);
    const auto height = static_cast<std::uint32_t>(features.height);
    const StoredSize stored{
        std::uint64_t{width} * height,
        features.format == kLosslessFormat ? kLosslessPixelsPerByte : kLossyPixelsPerByte,
        data.size};
    auto image = allocate_image(ImageFormat::WebP, width, height, form, stored);
    if (!image) return std::move(image).error();
    output.image = std::move(image).value();
    std::uint8_t* pixels = output.image.pixels.data();
    const std::size_t size = output.image.pixels.size();
    const int stride = static_cast<int>(output.image.width * output.image.bytes_per_pixel());
    const std::uint8_t* done = features.has_alpha
                                   ? WebPDecodeRGBAInto(data.bytes, data.size, pixels, size, stride)
                                   : WebPDecodeRGBInto(data.bytes, data.size, pixels, size, stride);
    if (done == nullptr) return decoding_error(ImageFormat::WebP, "bitstream error");
  }
  read_metadata(data, output);
  return output;
}

}  // namespace morfanto::native::imaging::decode
