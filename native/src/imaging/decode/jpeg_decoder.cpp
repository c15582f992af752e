#include "imaging/decode/jpeg_decoder.hpp"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>  // after jpeglib.h
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/decode/errors.hpp"
#include "imaging/decode/exif.hpp"
#include "imaging/decode/limits.hpp"

namespace morfanto::native::imaging::decode {

namespace {

// libjpeg reports errors by longjmp: each stage below sets its own jump point and holds only
// plain C objects, so no destructor is ever skipped.
struct JpegSession {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  int message_code = 0;  // libjpeg's J_MESSAGE_CODE of the error, 0 for our own
  bool created = false;
};

void on_error_exit(j_common_ptr common) {
  auto* session = reinterpret_cast<JpegSession*>(common->client_data);
  (*common->err->format_message)(common, session->message);
  session->message_code = common->err->msg_code;
  std::longjmp(session->jump, 1);
}

// libjpeg's refusals of well-formed files that use what this build does not decode (lossless or
// 12-bit JPEG, for instance); every other error is damaged data.
bool is_unsupported_variant(int code) {
  switch (code) {
    case JERR_ARITH_NOTIMPL:
    case JERR_BAD_PRECISION:
    case JERR_CCIR601_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED:
      return true;
    default:
      return false;
  }
}

// Warnings (a file cut short, for instance) are not failures: libjpeg goes on decoding.
void on_message(j_common_ptr, int) {}

// Every progressive scan passes over the whole image, so a small file with thousands of scans
// costs minutes. libjpeg's own scripts write about ten and optimisers a few dozen.
constexpr int kMaxScans = 500;

void on_progress(j_common_ptr common) {
  auto* session = reinterpret_cast<JpegSession*>(common->client_data);
  if (session->info.input_scan_number > kMaxScans) {
    std::snprintf(session->message, sizeof session->message, "more than %d scans", kMaxScans);
    std::longjmp(session->jump, 1);
  }
}

// With Huffman coding every 8 × 8 block of the full-resolution component costs at least one bit
// (its DC code), so one byte holds at most 512 pixels; only a file cut short claims more.
// Arithmetic coding can store a flat block in a small fraction of a bit (flat pictures measure
// 60,000 to 95,000 pixels a byte), so there only far larger claims are refused.
constexpr std::uint64_t kHuffmanPixelsPerByte = 512;
constexpr std::uint64_t kArithmeticPixelsPerByte = 1 << 20;

bool read_header(JpegSession& session, std::FILE* file) {
  session.info.err = jpeg_std_error(&session.errors);
  session.errors.error_exit = on_error_exit;
  session.errors.emit_message = on_message;
  session.info.client_data = &session;
  if (setjmp(session.jump)) return false;
  jpeg_create_decompress(&session.info);
  session.created = true;
  // Beyond this, the whole-image buffers of a progressive file fail with libjpeg's own error.
  session.info.mem->max_memory_to_use = static_cast<long>(kMemoryLimit);
  session.progress.progress_monitor = on_progress;
  session.info.progress = &session.progress;
  jpeg_stdio_src(&session.info, file);
  jpeg_save_markers(&session.info, JPEG_APP0 + 1, 0xffff);  // Exif
  jpeg_save_markers(&session.info, JPEG_APP0 + 2, 0xffff);  // ICC profile
  jpeg_read_header(&session.info, TRUE);
  switch (session.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      session.info.out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      session.info.out_color_space = JCS_CMYK;
      break;
    default:
      session.info.out_color_space = JCS_RGB;
      break;
  }
  jpeg_calc_output_dimensions(&session.info);
  return true;
}

// The profile, joined from its APP2 segments; false when absent or malformed.
bool read_icc(JpegSession& session, JOCTET** profile, unsigned int* length) {
  if (setjmp(session.jump)) return false;
  return jpeg_read_icc_profile(&session.info, profile, length) != 0;
}

bool read_pixels(JpegSession& session, JSAMPROW* rows) {
  if (setjmp(session.jump)) return false;
  jpeg_start_decompress(&session.info);
  while (session.info.output_scanline < session.info.output_height) {
    const JDIMENSION line = session.info.output_scanline;
    jpeg_read_scanlines(&session.info, rows + line, session.info.output_height - line);
  }
  jpeg_finish_decompress(&session.info);
  return true;
}

// CMYK is read one row at a time and turned into RGB. Adobe files store the inks inverted.
bool read_cmyk_pixels(JpegSession& session, JSAMPROW cmyk_row, std::uint8_t* rgb) {
  if (setjmp(session.jump)) return false;
  jpeg_start_decompress(&session.info);
  const bool inverted = session.info.saw_Adobe_marker != 0;
  const std::size_t width = session.info.output_width;
  while (session.info.output_scanline < session.info.output_height) {
    const std::size_t line = session.info.output_scanline;
    jpeg_read_scanlines(&session.info, &cmyk_row, 1);
    std::uint8_t* out = rgb + line * width * 3;
    for (std::size_t x = 0; x < width; ++x) {
      const unsigned k = inverted ? cmyk_row[x * 4 + 3] : 255u - cmyk_row[x * 4 + 3];
      for (std::size_t c = 0; c < 3; ++c) {
        const unsigned ink = inverted ? cmyk_row[x * 4 + c] : 255u - cmyk_row[x * 4 + c];
        // ink × k / 255 to the nearest integer (an exact half cannot occur).
        out[x * 3 + c] = static_cast<std::uint8_t>((ink * k + 127) / 255);
      }
    }
  }
  jpeg_finish_decompress(&session.info);
  return true;
}

std::optional<int> find_orientation(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
        std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
      return exif_orientation({marker->data, marker->data_length});
    }
  }
  return std::nullopt;
}

class JpegSessionGuard {
 public:
  explicit JpegSessionGuard(JpegSession& session) : session_(session) {}
  ~JpegSessionGuard() {
    if (session_.created) jpeg_destroy_decompress(&session_.info);
  }
  JpegSessionGuard(const JpegSessionGuard&) = delete;
  JpegSessionGuard& operator=(const JpegSessionGuard&) = delete;

 private:
  JpegSession& session_;
};

}  // namespace

Result<DecoderOutput> decode_jpeg(const Input& input) {
  auto session = std::make_unique<JpegSession>();
  JpegSessionGuard guard(*session);
  auto failure = [&] {
    return is_unsupported_variant(session->message_code)
               ? unsupported_variant_error(ImageFormat::Jpeg, session->message)
               : decoding_error(ImageFormat::Jpeg, session->message);
  };

  if (!read_header(*session, input.file)) return failure();
  const jpeg_decompress_struct& info = session->info;
  const bool grey = info.out_color_space == JCS_GRAYSCALE;
  const PixelForm form = grey ? PixelForm::Grey8 : PixelForm::Rgb8;
  const StoredSize stored{std::uint64_t{info.image_width} * info.image_height,
                          info.arith_code ? kArithmeticPixelsPerByte : kHuffmanPixelsPerByte,
                          input.length};

  DecoderOutput output;
  output.orientation = find_orientation(info);
  JOCTET* profile = nullptr;
  unsigned int profile_length = 0;
  if (read_icc(*session, &profile, &profile_length) && profile != nullptr) {
    output.icc.emplace(profile, profile + profile_length);
  }
  std::free(profile);

  auto image =
      allocate_image(ImageFormat::Jpeg, info.output_width, info.output_height, form, stored);
  if (!image) return std::move(image).error();
  output.image = std::move(image).value();

  if (info.out_color_space == JCS_CMYK) {
    std::vector<JSAMPLE> cmyk_row(static_cast<std::size_t>(info.output_width) * 4);
    if (!read_cmyk_pixels(*session, cmyk_row.data(), output.image.pixels.data())) {
      return failure();
    }
  } else {
    const std::size_t stride = output.image.width * output.image.bytes_per_pixel();
    std::vector<JSAMPROW> rows(output.image.height);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = output.image.pixels.data() + y * stride;
    if (!read_pixels(*session, rows.data())) return failure();
  }
  return output;
}

}  // namespace morfanto::native::imaging::decode
