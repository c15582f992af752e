/*
 * Decodes the first frame of a GIF through giflib's callback interface, reading from the stdio
 * stream held in the Input. decode_gif reads records up to the first image descriptor, keeping the
 * transparent index from any graphics control extension on the way. It then sizes an Rgba8 canvas
 * from the logical screen, and paint_frame draws the frame's rows onto it. Later frames are never
 * read, and GifHandle closes the handle on every return path.
 */
#include "imaging/decode/gif_decoder.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "imaging/decode/errors.hpp"
#include "imaging/decode/limits.hpp"

namespace morfanto::native::imaging::decode {

namespace {

// An LZW code of up to 12 bits adds one pixel to a string at most 4096 long, so a byte of image
// data gives at most about 1,400 pixels (a flat picture measures 1,300). The screen may be larger
// than the first frame; real files stay within a few times the frame.
constexpr std::uint64_t kScreenPixelsPerByte = 4096;

// giflib's read callback: the stream is the FILE* passed to DGifOpen as user data, and the return
// value is the count fread delivered, which falls short at end of file.
int read_file(GifFileType* gif, GifByteType* out, int count) {
  if (count <= 0) return 0;
  return static_cast<int>(
      std::fread(out, 1, static_cast<std::size_t>(count), static_cast<std::FILE*>(gif->UserData)));
}

// Lets unique_ptr close the giflib handle; the error code that DGifCloseFile reports is ignored.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

Error gif_error(int code) {
  const char* text = GifErrorString(code);
  return decoding_error(ImageFormat::Gif, text != nullptr ? text : "unknown error");
}

// Reads an extension block; returns the transparent index its graphics control gives, if any.
Result<int> read_extension(GifFileType* gif, int transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return gif_error(gif->Error);
  // block[0] is the sub-block's length, and a graphics control block needs at least four bytes
  // before DGifExtensionToGCB can read it.
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    GraphicsControlBlock control{};
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      transparent = control.TransparentColor;
    }
  }
  // The remaining sub-blocks are read and dropped, so that the next record read starts at the
  // right place in the stream.
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return gif_error(gif->Error);
  }
  // Any other extension returns the index it was given, so the last graphics control before the
  // image decides.
  return transparent;
}

// Reads the frame's rows (in interlaced order when it is interlaced) and paints them on the canvas.
Status paint_frame(GifFileType* gif, int transparent, Image& canvas) {
  const GifImageDesc& frame = gif->Image;
  // A frame's own colour table takes precedence over the global one.
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr) return decoding_error(ImageFormat::Gif, "no colour table");
  const std::size_t frame_width = static_cast<std::size_t>(frame.Width);
  const std::size_t frame_height = static_cast<std::size_t>(frame.Height);
  if (frame_width == 0 || frame_height == 0) return Unit{};
  std::vector<GifPixelType> line(frame_width);

  std::vector<std::size_t> row_order;
  row_order.reserve(frame_height);
  if (frame.Interlace) {
    constexpr std::array<std::size_t, 4> kStart{0, 4, 2, 1};
    constexpr std::array<std::size_t, 4> kStep{8, 8, 4, 2};
    for (std::size_t pass = 0; pass < 4; ++pass) {
      // An interlaced GIF stores rows in four passes; for a height of 5 this gives 0, 4, 2, 1, 3,
      // and the nth line read is painted at row_order[n].
      for (std::size_t y = kStart[pass]; y < frame_height; y += kStep[pass]) row_order.push_back(y);
    }
  } else {
    for (std::size_t y = 0; y < frame_height; ++y) row_order.push_back(y);
  }

  const std::size_t left = static_cast<std::size_t>(std::max(frame.Left, 0));
  const std::size_t top = static_cast<std::size_t>(std::max(frame.Top, 0));
  for (const std::size_t y : row_order) {
    // Each row is read even when it falls off the canvas, so the stream stays aligned for the next
    // line.
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return gif_error(gif->Error);
    const std::size_t canvas_y = top + y;
    if (canvas_y >= canvas.height) continue;
    std::uint8_t* out = canvas.pixels.data() + canvas_y * canvas.width * 4;
    for (std::size_t x = 0; x < frame_width && left + x < canvas.width; ++x) {
      const int index = line[x];
      // A transparent pixel leaves the canvas pixel untouched.
      if (index == transparent) continue;
      std::uint8_t* pixel = out + (left + x) * 4;
      if (index < colours->ColorCount) {
        const GifColorType& colour = colours->Colors[index];
        pixel[0] = colour.Red;
        pixel[1] = colour.Green;
        pixel[2] = colour.Blue;
      }
      pixel[3] = 255;
    }
  }
  return Unit{};
}

}  // namespace

Result<DecoderOutput> decode_gif(const Input& input) {
  int error = 0;
  GifHandle gif(DGifOpen(input.file, read_file, &error));
  if (!gif) return gif_error(error);

  int transparent = NO_TRANSPARENT_COLOR;
  // Records before the first image are read in order; extensions may change the transparent index,
  // and any other record type is passed over by looping again.
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return gif_error(gif->Error);
    if (record == EXTENSION_RECORD_TYPE) {
      auto found = read_extension(gif.get(), transparent);
      if (!found) return std::move(found).error();
      transparent = *found;
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gif_error(gif->Error);
      break;
    } else if (record == TERMINATE_RECORD_TYPE) {
      return decoding_error(ImageFormat::Gif, "no image in the file");
    }
  }

  // A screen without a size takes the frame's extent.
  const GifImageDesc& frame = gif->Image;
  std::uint32_t width = static_cast<std::uint32_t>(std::max(gif->SWidth, 0));
  std::uint32_t height = static_cast<std::uint32_t>(std::max(gif->SHeight, 0));
  // Example: a 0 by 0 screen with a frame at left 10, width 20, top 0, height 5 becomes a 30 by 5
  // canvas.
  if (width == 0 || height == 0) {
    width = static_cast<std::uint32_t>(std::max(frame.Left, 0) + std::max(frame.Width, 0));
    height = static_cast<std::uint32_t>(std::max(frame.Top, 0) + std::max(frame.Height, 0));
  }
  if (width == 0 || height == 0) return decoding_error(ImageFormat::Gif, "the image has no pixels");
  // allocate_image receives the canvas's pixel count, the per-byte bound and the file's length; a
  // 640 by 480 screen counts 307,200 pixels.
  const StoredSize stored{std::uint64_t{width} * height, kScreenPixelsPerByte, input.length};
  auto canvas = allocate_image(ImageFormat::Gif, width, height, PixelForm::Rgba8, stored);
  if (!canvas) return std::move(canvas).error();
  DecoderOutput output;
  output.image = std::move(canvas).value();
  auto painted = paint_frame(gif.get(), transparent, output.image);
  if (!painted) return std::move(painted).error();
  return output;
}

}  // namespace morfanto::native::imaging::decode
