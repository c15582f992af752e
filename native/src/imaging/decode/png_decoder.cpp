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

// The ICC profile and the Exif block are the only chunks read whole into memory; one larger than
// this is dropped like a damaged one. Embedded profiles stay far below it.
constexpr png_alloc_size_t kChunkLimit = 16 * 1024 * 1024;

// Ancillary chunks this decoder has no use for: libpng skips them without buffering their data.
constexpr char kIgnoredChunks[] =
    "bKGD\0cHRM\0gAMA\0hIST\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0"
    "tIME\0zTXt";
constexpr int kIgnoredChunkCount = sizeof kIgnoredChunks / 5;

// libpng's own eXIf reader allocates and zeroes whatever length the chunk declares (its size check
// only warns); as an unknown chunk the block is kept only within kChunkLimit.
constexpr char kExifChunk[] = "eXIf";

// Deflate codes at most 258 bytes with one length/distance pair of at least two bits, so one
// compressed byte gives at most 1032 bytes of image data.
constexpr std::uint64_t kDeflateMaxExpansion = 1032;

void limit_chunks(png_structp png) {
  // The memory limit bounds the image, not its sides.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_chunk_malloc_max(png, kChunkLimit);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER,
                              reinterpret_cast<png_const_bytep>(kIgnoredChunks),
                              kIgnoredChunkCount);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS,
                              reinterpret_cast<png_const_bytep>(kExifChunk), 1);
}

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

// Reads up to the image data, notes the bits each stored pixel takes and sets up the transforms
// to the delivered form.
bool read_header(PngSession& session, int& stored_bits_per_pixel) {
  if (setjmp(png_jmpbuf(session.png))) return false;
  limit_chunks(session.png);
  png_read_info(session.png, session.info);
  stored_bits_per_pixel =
      png_get_bit_depth(session.png, session.info) * png_get_channels(session.png, session.info);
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

// From the first Exif block, kept as an unknown chunk.
std::optional<int> read_orientation(png_structp png, png_infop info) {
  png_unknown_chunkp chunks = nullptr;
  const int count = png_get_unknown_chunks(png, info, &chunks);
  for (int i = 0; i < count; ++i) {
    if (std::memcmp(chunks[i].name, kExifChunk, 4) == 0 && chunks[i].data != nullptr) {
      return exif_orientation({chunks[i].data, chunks[i].size});
    }
  }
  return std::nullopt;
}

class PngSessionGuard {
 public:
  explicit PngSessionGuard(PngSession& session) : session_(session) {}
  ~PngSessionGuard() { png_destroy_read_struct(&session_.png, &session_.info, nullptr); }
  PngSessionGuard(const PngSessionGuard&) = delete;
  PngSessionGuard& operator=(const PngSessionGuard&) = delete;

 private:
  PngSession& session_;
};

using InputSetup = void (*)(png_structp, void*);

Result<DecoderOutput> decode(InputSetup setup, void* source, std::uint64_t available) {
  auto session = std::make_unique<PngSession>();
  PngSessionGuard guard(*session);
  session->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, session.get(), on_error, on_warning);
  if (session->png == nullptr) return decoding_error(ImageFormat::Png, "out of memory");
  session->info = png_create_info_struct(session->png);
  if (session->info == nullptr) return decoding_error(ImageFormat::Png, "out of memory");
  setup(session->png, source);
  auto failure = [&] { return decoding_error(ImageFormat::Png, session->message); };

  int stored_bits_per_pixel = 0;
  if (!read_header(*session, stored_bits_per_pixel)) return failure();
  png_structp png = session->png;
  png_infop info = session->info;
  const auto form = form_of(png_get_color_type(png, info), png_get_bit_depth(png, info));
  if (!form) return decoding_error(ImageFormat::Png, "unexpected pixel layout");

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Counted in bits of stored pixels (row filter bytes left out, so never more than the data).
  const StoredSize stored{saturating_product(width, height, stored_bits_per_pixel),
                          kDeflateMaxExpansion * 8, available};
  auto image = allocate_image(ImageFormat::Png, width, height, *form, stored);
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

Result<DecoderOutput> decode_png(const Input& input) {
  return decode([](png_structp png, void* source) { png_init_io(png, static_cast<FILE*>(source)); },
                input.file, input.length);
}

Result<DecoderOutput> decode_png(std::span<const std::uint8_t> bytes) {
  MemoryInput input{bytes};
  return decode([](png_structp png, void* source) { png_set_read_fn(png, source, read_memory); },
                &input, bytes.size());
}

}  // namespace morfanto::native::imaging::decode
