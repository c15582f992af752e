// Thumbnails, previews, image jobs, look-up tables, HALD images and audio spectra from the native
// media library.
#include "library_commands.hpp"

namespace morfanto::commands::library {

void add_commands(CommandTable& table) {
  table.push_back(hald_identity_command());
  table.push_back(hald_read_command());
  table.push_back(spectrum_command());
  table.push_back(image_thumb_command());
  table.push_back(lut_preview_command());
  table.push_back(image_process_command());
}

}  // namespace morfanto::commands::library
