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

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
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

Result<Image> decode_first_frame(const WebPData& data) {
  WebPAnimDecoderOptions options{};
  if (!WebPAnimDecoderOptionsInit(&options)) {
    return decoding_error(ImageFormat::WebP, "library version mismatch");
  }
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  if (!decoder) return decoding_error(ImageFormat::WebP, "invalid animation");
  WebPAnimInfo info{};
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) {
    return decoding_error(ImageFormat::WebP, "invalid animation");
  }
  auto image = allocate_image(info.canvas_width, info.canvas_height, PixelForm::Rgba8);
  if (!image) return image;
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || frame == nullptr) {
    return decoding_error(ImageFormat::WebP, "bitstream error");
  }
  std::memcpy(image->pixels.data(), frame, image->pixels.size());
  return image;
}

}  // namespace

Result<DecoderOutput> decode_webp(std::FILE* file) {
  auto bytes = read_to_end(file);
  if (!bytes) return std::move(bytes).error();
  const WebPData data{bytes->data(), bytes->size()};

  WebPBitstreamFeatures features{};
  const VP8StatusCode status = WebPGetFeatures(data.bytes, data.size, &features);
  if (status != VP8_STATUS_OK) return decoding_error(ImageFormat::WebP, status_text(status));

  DecoderOutput output;
  if (features.has_animation) {
    auto image = decode_first_frame(data);
    if (!image) return std::move(image).error();
    output.image = std::move(image).value();
  } else {
    const PixelForm form = features.has_alpha ? PixelForm::Rgba8 : PixelForm::Rgb8;
    auto image = allocate_image(static_cast<std::uint32_t>(features.width),
                                static_cast<std::uint32_t>(features.height), form);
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
