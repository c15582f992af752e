/*
 * Encodes one RGBA8 frame as GIF through giflib. index_colours supplies a palette and an index
 * plane. EGifOpen is given put_bytes, so every byte giflib produces reaches the sink through
 * GifTarget. put_image then writes the screen descriptor, graphic control extension, image
 * descriptor with a local colour table, and the rows, in that order. GifTarget records the first
 * sink error, and write_gif reports it ahead of giflib's own code, since a failed sink write also
 * makes giflib fail.
 */
#include "imaging/encode/gif.hpp"

#include <gif_lib.h>

#include <optional>
#include <string>
#include <vector>

#include "imaging/encode/dimensions.hpp"
#include "imaging/encode/palette.hpp"

namespace morfanto::native::imaging::encoding {
namespace {

// GIF stores screen and image sizes in 16-bit fields.
constexpr std::uint64_t kGifLargestSide = 65535;

struct GifTarget {
  Sink* sink = nullptr;
  std::optional<Error> failure;
};

// The output callback returns the count of bytes taken. Returning 0 after a sink failure or for a
// negative size makes giflib treat the write as failed, and later calls keep returning 0, so only
// the first error is kept.
int put_bytes(GifFileType* gif, const GifByteType* data, int size) {
  GifTarget& target = *static_cast<GifTarget*>(gif->UserData);
  if (target.failure || size < 0) return 0;
  Status written = target.sink->write(data, static_cast<std::size_t>(size));
  if (written) return size;
  target.failure = std::move(written).error();
  return 0;
}

Error gif_error(int code) {
  const char* text = GifErrorString(code);
  // GifErrorString may give null for codes it does not know, hence the numeric fallback.
  return Error(std::string("giflib: ") + (text ? text : "unknown error " + decimal(code)));
}

// Writes everything after EGifOpen; returns giflib's error code, or 0.
int put_image(GifFileType* gif, const Image& rgba8, IndexedImage& indexed) {
  // Selects GIF89, which the graphic control extension below needs.
  EGifSetGifVersion(gif, true);
  const int width = static_cast<int>(rgba8.width), height = static_cast<int>(rgba8.height);
  // 8 bits of colour resolution, background index 0 and no global colour table; the image carries
  // its own.
  if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR) return gif->Error;

  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_BACKGROUND;
  control.UserInputFlag = false;
  control.DelayTime = 0;
  control.TransparentColor = indexed.transparent ? *indexed.transparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
      GIF_ERROR) {
    return gif->Error;
  }

  std::vector<GifColorType> colours(indexed.table.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {indexed.table[i][0], indexed.table[i][1], indexed.table[i][2]};
  }
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (!map) return E_GIF_ERR_NOT_ENOUGH_MEM;
  // giflib keeps its own copy of the map.
  const int described = EGifPutImageDesc(gif, 0, 0, width, height, false, map);
  GifFreeMapObject(map);
  if (described == GIF_ERROR) return gif->Error;
  for (int y = 0; y < height; ++y) {
    // Indices are one byte per pixel, width bytes per row, top row first.
    GifPixelType* row = indexed.indices.data() + static_cast<std::size_t>(y) * rgba8.width;
    if (EGifPutLine(gif, row, width) == GIF_ERROR) return gif->Error;
  }
  return 0;
}

}  // namespace

Status write_gif(const Image& rgba8, Sink& sink) {
  if (auto fits = check_dimensions(rgba8, "GIF", kGifLargestSide); !fits) return fits;
  auto indexed = index_colours(rgba8);
  if (!indexed) return std::move(indexed).error();

  // target must outlive the handle, because giflib passes its address to put_bytes until
  // EGifCloseFile returns.
  GifTarget target;
  target.sink = &sink;
  int code = 0;
  GifFileType* gif = EGifOpen(&target, put_bytes, &code);
  if (!gif) return gif_error(code);
  // The code is kept rather than returned at once, so the handle is still closed below.
  code = put_image(gif, rgba8, indexed.value());
  int close_code = 0;
  // Frees the handle in every case; writes the trailer after a successful image.
  const bool closed = EGifCloseFile(gif, &close_code) != GIF_ERROR;
  if (target.failure) return std::move(*target.failure);
  if (code != 0) return gif_error(code);
  if (!closed) return gif_error(close_code);
  return Unit{};
}

}  // namespace morfanto::native::imaging::encoding
