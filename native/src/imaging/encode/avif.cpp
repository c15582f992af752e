/*
 * Encodes an 8-bit RGB or RGBA image as AVIF with libavif's AOM encoder and writes the finished
 * file to a Sink in one call. Pixels are converted to 8-bit YUV 4:4:4, and the quality becomes one
 * fixed quantizer used as both minimum and maximum for colour and alpha. Each libavif failure
 * becomes an Error carrying libavif's result text.
 */
#include "imaging/encode/avif.hpp"

#include <avif/avif.h>

#include <memory>
#include <string>

#include "imaging/convert.hpp"
#include "imaging/encode/quality.hpp"

namespace morfanto::native::imaging::encoding {
namespace {

struct EncoderRelease {
  void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
};
struct ImageRelease {
  void operator()(avifImage* image) const { avifImageDestroy(image); }
};
struct OutputRelease {
  void operator()(avifRWData* data) const { avifRWDataFree(data); }
};

Error avif_error(avifResult result) {
  return Error(std::string("Codifica AVIF non riuscita: ") + avifResultToString(result));
}

}  // namespace

Status write_avif(const Image& image, int quality, Sink& sink) {
  if (image.form != PixelForm::Rgb8 && image.form != PixelForm::Rgba8) {
    return Error("the AVIF encoder takes RGB8 or RGBA8 pixels");
  }
  if (auto checked = check_pixels(image); !checked) return checked;
  // Fails before anything is allocated when libavif has no AOM encoder available.
  if (!avifCodecName(AVIF_CODEC_CHOICE_AOM, AVIF_CODEC_FLAG_CAN_ENCODE)) {
    return avif_error(AVIF_RESULT_NO_CODEC_AVAILABLE);
  }
  // The quality passes through avif_quality and av1_quantiser_index to an AOM quantizer.
  const int quantizer = aom_quantizer_for_index(av1_quantiser_index(avif_quality(quality)));

  std::unique_ptr<avifImage, ImageRelease> picture(
      avifImageCreate(image.width, image.height, 8, AVIF_PIXEL_FORMAT_YUV444));
  if (!picture) return avif_error(AVIF_RESULT_OUT_OF_MEMORY);
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, picture.get());
  rgb.depth = 8;
  rgb.format = image.form == PixelForm::Rgba8 ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
  // The const_cast only fills avifRGBImage's non-const field; the RGB-to-YUV conversion reads the
  // pixels.
  rgb.pixels = const_cast<std::uint8_t*>(image.pixels.data());
  rgb.rowBytes = image.width * static_cast<std::uint32_t>(image.bytes_per_pixel());
  // rowBytes is 32 bits wide, so the comparison with the size_t product catches a row size that
  // wrapped.
  if (static_cast<std::size_t>(rgb.rowBytes) !=
      static_cast<std::size_t>(image.width) * image.bytes_per_pixel()) {
    return avif_error(AVIF_RESULT_INVALID_ARGUMENT);
  }
  if (const avifResult converted = avifImageRGBToYUV(picture.get(), &rgb);
      converted != AVIF_RESULT_OK) {
    return avif_error(converted);
  }

  std::unique_ptr<avifEncoder, EncoderRelease> encoder(avifEncoderCreate());
  if (!encoder) return avif_error(AVIF_RESULT_OUT_OF_MEMORY);
  encoder->codecChoice = AVIF_CODEC_CHOICE_AOM;
  encoder->speed = 6;
  // Equal minimum and maximum pin the encoder to a single quantizer.
  encoder->minQuantizer = encoder->maxQuantizer = quantizer;
  encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer;

  avifRWData output = AVIF_DATA_EMPTY;
  // Frees the encoded bytes on every return, including after the sink has written them.
  std::unique_ptr<avifRWData, OutputRelease> owned(&output);
  if (const avifResult written = avifEncoderWrite(encoder.get(), picture.get(), &output);
      written != AVIF_RESULT_OK) {
    return avif_error(written);
  }
  return sink.write(output.data, output.size);
}

}  // namespace morfanto::native::imaging::encoding
