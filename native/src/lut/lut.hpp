// 3D colour look-up tables: reading ".cube" files, trilinear lookup, application to 8-bit RGBA
// pixels, and the identity HALD image that outside editors grade and that is read back as a table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace morfanto::native::lut {

// A table of `size` entries per axis over the input domain 0..1 on each axis. `data` holds one
// RGB triple per entry, red index fastest, then green, then blue: entry (r, g, b) starts at
// ((b × size + g) × size + r) × 3. Values are kept as read, not clamped.
struct Lut {
  std::uint64_t size = 0;
  std::vector<float> data;

  // Reads the file as UTF-8 text and parses it.
  static Result<Lut> load(const std::string& path);
  // The table a ".cube" text describes, of 2 to 256 entries per axis; a pure function of the text.
  // Data lines beyond the table's size make the text invalid.
  static Result<Lut> parse(std::string_view text);

  // True when the table can be looked up: at least 2 entries per axis and size³ × 3 values.
  bool usable() const;

  // The colour at (r, g, b), each held to 0..1, interpolated trilinearly in 32-bit float; the
  // result is not clamped. Requires usable().
  std::array<float, 3> lookup(float r, float g, float b) const;

  // Replaces bytes 0..2 (R, G, B) of every whole group of `stride` bytes (at least 3) by the
  // table's colour, rounded to bytes; other bytes (alpha) and a trailing partial group stay.
  // Runs over the process-wide pool. A table that is not usable leaves the pixels as they are.
  void apply_rgba8(std::span<std::uint8_t> pixels, std::size_t stride) const;
};

// The numbers of one ".cube" data line in order, the first `at_most` of them: tokens between
// Unicode white space that read as 32-bit floats (decimal with optional sign, fraction and
// exponent, or "inf", "infinity", "nan" in any case); other tokens are skipped.
std::vector<float> cube_numbers(std::string_view line, std::size_t at_most = SIZE_MAX);

// Writes the identity HALD image of `level` (level³ pixels a side, level² entries per axis) as
// 16-bit RGB in the format the path's extension names. The file is replaced only once the image
// is complete: an existing file keeps its mode, and a symbolic link its place. The system's errors
// name the path.
Status hald_identity(const std::string& path, std::uint32_t level);

// The table a square HALD image holds: its side must be a cube (level³); the table has level²
// entries per axis, each pixel's 16-bit RGB divided by 65535.
Result<Lut> hald_read(const std::string& path);

}  // namespace morfanto::native::lut
