#include "imaging/encode/jpeg.hpp"

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "imaging/convert.hpp"
#include "imaging/encode.hpp"
#include "imaging/encode/dimensions.hpp"
#include "imaging/encode/jpeg_header_order.hpp"
#include "imaging/encode/quality.hpp"

namespace morfanto::native::imaging::encoding {
namespace {

// The most profile bytes one APP2 segment carries: 65535 less the length field and the
// 14-byte "ICC_PROFILE\0" + sequence number + count prefix.
constexpr std::size_t kIccPieceSize = 65519;
constexpr std::size_t kIccMaxPieces = 255;
constexpr std::uint64_t kJpegLargestSide = 65535;

// Everything libjpeg's callbacks reach. It lives in the caller's frame: libjpeg reports errors
// by longjmp, so the frame that calls setjmp holds no objects with destructors.
struct JpegJob {
  jpeg_compress_struct compress{};
  jpeg_error_mgr errors{};
  jpeg_destination_mgr destination{};
  std::jmp_buf jump{};
  std::array<std::uint8_t, 8192> buffer{};
  const Image* image = nullptr;
  int quality = 75;
  const std::uint8_t* icc = nullptr;
  std::size_t icc_size = 0;
  Sink* sink = nullptr;
  std::optional<Error> sink_failure;
  char message[JMSG_LENGTH_MAX] = {};

  // Hands bytes to the sink; false when it failed, with the failure kept.
  bool deliver(const std::uint8_t* data, std::size_t size) noexcept {
    try {
      Status written = sink->write(data, size);
      if (written) return true;
      sink_failure = std::move(written).error();
    } catch (const std::bad_alloc&) {
      sink_failure = Error("not enough memory for the encoded image");
    } catch (...) {
      sink_failure = Error("the encoded image could not be stored");
    }
    return false;
  }
};

JpegJob& job_of(j_common_ptr common) { return *static_cast<JpegJob*>(common->client_data); }
JpegJob& job_of(j_compress_ptr compress) { return *static_cast<JpegJob*>(compress->client_data); }

void on_error(j_common_ptr common) {
  JpegJob& job = job_of(common);
  (*common->err->format_message)(common, job.message);
  std::longjmp(job.jump, 1);
}

void ignore_message(j_common_ptr) {}

void init_destination(j_compress_ptr compress) {
  JpegJob& job = job_of(compress);
  job.destination.next_output_byte = job.buffer.data();
  job.destination.free_in_buffer = job.buffer.size();
}

boolean empty_output_buffer(j_compress_ptr compress) {
  JpegJob& job = job_of(compress);
  // libjpeg ignores free_in_buffer here: the whole buffer is full.
  if (!job.deliver(job.buffer.data(), job.buffer.size())) std::longjmp(job.jump, 1);
  job.destination.next_output_byte = job.buffer.data();
  job.destination.free_in_buffer = job.buffer.size();
  return TRUE;
}

void term_destination(j_compress_ptr compress) {
  JpegJob& job = job_of(compress);
  const std::size_t used = job.buffer.size() - job.destination.free_in_buffer;
  if (!job.deliver(job.buffer.data(), used)) std::longjmp(job.jump, 1);
}

// Runs libjpeg; false after any error, with the message or the sink failure in the job.
bool run_compress(JpegJob& job) {
  j_compress_ptr compress = &job.compress;
  compress->err = jpeg_std_error(&job.errors);
  job.errors.error_exit = on_error;
  job.errors.output_message = ignore_message;
  compress->client_data = &job;
  if (setjmp(job.jump)) {
    jpeg_destroy_compress(compress);
    return false;
  }
  jpeg_create_compress(compress);
  job.destination.init_destination = init_destination;
  job.destination.empty_output_buffer = empty_output_buffer;
  job.destination.term_destination = term_destination;
  compress->dest = &job.destination;

  compress->image_width = job.image->width;
  compress->image_height = job.image->height;
  compress->input_components = 3;
  compress->in_color_space = JCS_RGB;
  jpeg_set_defaults(compress);
  jpeg_set_colorspace(compress, JCS_YCbCr);  // ids 1, 2, 3; tables 0 for Y, 1 for Cb and Cr
  for (int c = 0; c < 3; ++c) {
    compress->comp_info[c].h_samp_factor = 1;
    compress->comp_info[c].v_samp_factor = 1;
  }
  // Annex K tables scaled by 5000 / q below 50 and 200 - 2q from 50, held to 1..255.
  jpeg_set_quality(compress, job.quality, TRUE);
  compress->optimize_coding = FALSE;  // the typical Huffman tables of Annex K
  compress->arith_code = FALSE;
  compress->restart_interval = 0;
  compress->restart_in_rows = 0;
  compress->write_JFIF_header = TRUE;
  compress->JFIF_major_version = 1;
  compress->JFIF_minor_version = 2;
  compress->density_unit = 0;
  compress->X_density = 1;
  compress->Y_density = 1;
  compress->write_Adobe_marker = FALSE;

  jpeg_start_compress(compress, TRUE);
  if (job.icc_size > 0) {
    jpeg_write_icc_profile(compress, job.icc, static_cast<unsigned int>(job.icc_size));
  }
  const std::size_t stride = static_cast<std::size_t>(job.image->width) * 3;
  while (compress->next_scanline < compress->image_height) {
    JSAMPROW row =
        const_cast<JSAMPLE*>(job.image->pixels.data() + compress->next_scanline * stride);
    jpeg_write_scanlines(compress, &row, 1);
  }
  jpeg_finish_compress(compress);
  jpeg_destroy_compress(compress);
  return true;
}

}  // namespace

Status write_jpeg(const Image& rgb8, int quality, const std::vector<std::uint8_t>* profile,
                  Sink& sink) {
  if (rgb8.form != PixelForm::Rgb8) return Error("the JPEG encoder takes RGB8 pixels");
  if (auto checked = check_pixels(rgb8); !checked) return checked;
  if (auto fits = check_dimensions(rgb8, "JPEG", kJpegLargestSide); !fits) return fits;
  const std::size_t icc_size = profile ? profile->size() : 0;
  if ((icc_size + kIccPieceSize - 1) / kIccPieceSize > kIccMaxPieces) {
    return Error("ICC profile too large");
  }

  JpegHeaderOrder ordered(sink);
  auto job = std::make_unique<JpegJob>();
  job->image = &rgb8;
  job->quality = hold_quality(quality);
  job->icc = icc_size > 0 ? profile->data() : nullptr;
  job->icc_size = icc_size;
  job->sink = &ordered;
  if (!run_compress(*job)) {
    if (job->sink_failure) return std::move(*job->sink_failure);
    return Error(job->message);
  }
  return ordered.finish();
}

}  // namespace morfanto::native::imaging::encoding

namespace morfanto::native::imaging {

Result<std::vector<std::uint8_t>> encode_jpeg(const Image& image, std::uint8_t quality) {
  try {
    auto flat = flatten_on_white(image);
    if (!flat) return std::move(flat).error();
    MemorySink memory;
    if (auto written =
            encoding::write_jpeg(flat.value(), encoding::hold_quality(quality), nullptr, memory);
        !written) {
      return std::move(written).error();
    }
    return std::move(memory.bytes());
  } catch (const std::bad_alloc&) {
    return Error("not enough memory to encode the JPEG image");
  }
}

}  // namespace morfanto::native::imaging
