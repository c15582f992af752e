/*
 * Encodes RGBA8 pixels to lossy WebP in memory through libwebp's advanced API. It checks the form
 * and size, builds a validated config, imports the pixels into an ARGB picture and encodes into a
 * memory writer. The writer's buffer then passes to EncodedWebp, whose deleter calls WebPFree.
 * Every failure is turned into a message carrying libwebp's error code and its name.
 */
#include "imaging/encode/webp.hpp"

#include <webp/encode.h>

#include <climits>
#include <string>

#include "imaging/convert.hpp"
#include "imaging/encode/dimensions.hpp"

namespace morfanto::native::imaging::encoding {
namespace {

// Codes outside the listed enumerators are named VP8_ENC_ERROR_UNKNOWN.
const char* error_name(WebPEncodingError code) {
  switch (code) {
    case VP8_ENC_OK:
      return "VP8_ENC_OK";
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
      return "VP8_ENC_ERROR_OUT_OF_MEMORY";
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return "VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY";
    case VP8_ENC_ERROR_NULL_PARAMETER:
      return "VP8_ENC_ERROR_NULL_PARAMETER";
    case VP8_ENC_ERROR_INVALID_CONFIGURATION:
      return "VP8_ENC_ERROR_INVALID_CONFIGURATION";
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return "VP8_ENC_ERROR_BAD_DIMENSION";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
      return "VP8_ENC_ERROR_PARTITION0_OVERFLOW";
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
      return "VP8_ENC_ERROR_PARTITION_OVERFLOW";
    case VP8_ENC_ERROR_BAD_WRITE:
      return "VP8_ENC_ERROR_BAD_WRITE";
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return "VP8_ENC_ERROR_FILE_TOO_BIG";
    case VP8_ENC_ERROR_USER_ABORT:
      return "VP8_ENC_ERROR_USER_ABORT";
    default:
      return "VP8_ENC_ERROR_UNKNOWN";
  }
}

Error webp_error(WebPEncodingError code) {
  return Error("Codifica WebP non riuscita: errore di libwebp " +
               decimal(static_cast<unsigned>(code)) + " (" + error_name(code) + ")");
}

}  // namespace

void WebpRelease::operator()(std::uint8_t* bytes) const { WebPFree(bytes); }

Result<EncodedWebp> encode_webp(const Image& rgba8, int quality) {
  if (rgba8.form != PixelForm::Rgba8) return Error("the WebP encoder takes RGBA8 pixels");
  if (auto checked = check_pixels(rgba8); !checked) return std::move(checked).error();
  // libwebp holds sizes and the row stride in int.
  if (rgba8.width > INT_MAX / 4 || rgba8.height > INT_MAX) {
    // A width above INT_MAX / 4 would overflow the int stride of width × 4, so it is reported with
    // libwebp's bad-dimension code.
    return webp_error(VP8_ENC_ERROR_BAD_DIMENSION);
  }

  WebPConfig config;
  if (!WebPConfigInit(&config)) return webp_error(VP8_ENC_ERROR_INVALID_CONFIGURATION);
  config.lossless = 0;
  config.quality = static_cast<float>(quality);
  config.alpha_compression = 1;
  if (!WebPValidateConfig(&config)) return webp_error(VP8_ENC_ERROR_INVALID_CONFIGURATION);

  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return webp_error(VP8_ENC_ERROR_INVALID_CONFIGURATION);
  // Imports into ARGB samples rather than YUV.
  picture.use_argb = 1;
  picture.width = static_cast<int>(rgba8.width);
  picture.height = static_cast<int>(rgba8.height);
  if (!WebPPictureImportRGBA(&picture, rgba8.pixels.data(), static_cast<int>(rgba8.width) * 4)) {
    // When the import fails without setting a code, out of memory is assumed; the picture is freed
    // either way.
    const WebPEncodingError code =
        picture.error_code != VP8_ENC_OK ? picture.error_code : VP8_ENC_ERROR_OUT_OF_MEMORY;
    WebPPictureFree(&picture);
    return webp_error(code);
  }
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const int encoded = WebPEncode(&config, &picture);
  // The code is read before WebPPictureFree; on failure the writer's buffer is freed here.
  const WebPEncodingError code = picture.error_code;
  WebPPictureFree(&picture);
  if (!encoded) {
    WebPFree(writer.mem);
    return webp_error(code);
  }
  EncodedWebp result;
  // Ownership of the buffer passes to the result, which releases it with WebPFree.
  result.bytes.reset(writer.mem);
  result.size = writer.size;
  return result;
}

}  // namespace morfanto::native::imaging::encoding
