#include "imaging/decode/png_decoder.hpp"

#include <png.h>

#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/decode/errors.hpp"
#include "imaging/decode/exif.hpp"
#include "imaging/decode/limits.hpp"

namespace morfanto::native::imaging::decode {

namespace {

// libpng reports errors by longjmp: each stage below sets its own jump point and holds only plain
// C objects, so no destructor is ever skipped.
struct PngSession {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = {};
};

void on_error(png_structp png, png_const_charp message) {
  auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
  std::strncpy(session->message, message, sizeof session->message - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

struct MemoryInput {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

void read_memory(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (input->bytes.size() - input->position < count) png_error(png, "Read Error");
  std::memcpy(out, input->bytes.data() + input->position, count);
  input->position += count;
}

// Reads up to the image data and sets up the transforms to the delivered form.
bool read_header(PngSession& session) {
  if (setjmp(png_jmpbuf(session.png))) return false;
  // The memory limit bounds the image, not its sides.
  png_set_user_limits(session.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(session.png, session.info);
  png_set_palette_to_rgb(session.png);
  png_set_expand_gray_1_2_4_to_8(session.png);
  if (png_get_valid(session.png, session.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(session.png);
  if constexpr (std::endian::native == std::endian::little) png_set_swap(session.png);
  png_set_interlace_handling(session.png);
  png_read_update_info(session.png, session.info);
  return true;
}

bool read_pixels(PngSession& session, png_bytepp rows) {
  if (setjmp(png_jmpbuf(session.png))) return false;
  png_read_image(session.png, rows);
  return true;
}

// Chunks after the image data may carry the Exif block; a file cut short after its pixels still
// decodes, without them.
void read_trailing_chunks(PngSession& session) {
  if (setjmp(png_jmpbuf(session.png))) return;
  png_read_end(session.png, session.info);
}

std::optional<PixelForm> form_of(int colour_type, int bit_depth) {
  const bool wide = bit_depth == 16;
  if (bit_depth != 8 && !wide) return std::nullopt;
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
      return wide ? PixelForm::Grey16 : PixelForm::Grey8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return wide ? PixelForm::GreyAlpha16 : PixelForm::GreyAlpha8;
    case PNG_COLOR_TYPE_RGB:
      return wide ? PixelForm::Rgb16 : PixelForm::Rgb8;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return wide ? PixelForm::Rgba16 : PixelForm::Rgba8;
    default:
      return std::nullopt;
  }
}

IccProfile read_icc(png_structp png, png_infop info) {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) == 0 || profile == nullptr) {
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(profile, profile + length);
}

std::optional<int> read_orientation(png_structp png, png_infop info) {
  png_uint_32 length = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(png, info, &length, &exif) == 0 || exif == nullptr) return std::nullopt;
  return exif_orientation({exif, length});
}

class SessionGuard {
 public:
  explicit SessionGuard(PngSession& session) : session_(session) {}
  ~SessionGuard() { png_destroy_read_struct(&session_.png, &session_.info, nullptr); }
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;

 private:
  PngSession& session_;
};

using InputSetup = void (*)(png_structp, void*);

Result<DecoderOutput> decode(InputSetup setup, void* source) {
  auto session = std::make_unique<PngSession>();
  SessionGuard guard(*session);
  session->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, session.get(), on_error, on_warning);
  if (session->png == nullptr) return decoding_error(ImageFormat::Png, "out of memory");
  session->info = png_create_info_struct(session->png);
  if (session->info == nullptr) return decoding_error(ImageFormat::Png, "out of memory");
  setup(session->png, source);
  auto failure = [&] { return decoding_error(ImageFormat::Png, session->message); };

  if (!read_header(*session)) return failure();
  png_structp png = session->png;
  png_infop info = session->info;
  const auto form = form_of(png_get_color_type(png, info), png_get_bit_depth(png, info));
  if (!form) return decoding_error(ImageFormat::Png, "unexpected pixel layout");

  auto image =
      allocate_image(png_get_image_width(png, info), png_get_image_height(png, info), *form);
  if (!image) return std::move(image).error();
  DecoderOutput output;
  output.image = std::move(image).value();
  const std::size_t stride = output.image.width * output.image.bytes_per_pixel();
  if (png_get_rowbytes(png, info) != stride) {
    return decoding_error(ImageFormat::Png, "unexpected row size");
  }
  std::vector<png_bytep> rows(output.image.height);
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = output.image.pixels.data() + y * stride;
  if (!read_pixels(*session, rows.data())) return failure();
  read_trailing_chunks(*session);

  output.icc = read_icc(png, info);
  output.orientation = read_orientation(png, info);
  return output;
}

}  // namespace

Result<DecoderOutput> decode_png(std::FILE* file) {
  return decode([](png_structp png, void* source) { png_init_io(png, static_cast<FILE*>(source)); },
                file);
}

Result<DecoderOutput> decode_png(std::span<const std::uint8_t> bytes) {
  MemoryInput input{bytes};
  return decode([](png_structp png, void* source) { png_set_read_fn(png, source, read_memory); },
                &input);
}

}  // namespace morfanto::native::imaging::decode
