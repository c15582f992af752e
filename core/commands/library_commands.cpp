// Thumbnails, previews, image jobs, look-up tables, HALD images and audio spectra from the native
// media library.
#include "library/library_commands.hpp"

namespace morfanto {

void add_library_commands(CommandTable& table) {
  table.push_back(library::hald_identity_command());
  table.push_back(library::hald_read_command());
  table.push_back(library::spectrum_command());
  table.push_back(library::image_thumb_command());
  table.push_back(library::lut_preview_command());
  table.push_back(library::image_process_command());
}

}  // namespace morfanto
