// Stand-in for the compiled-in configuration until the configuration library is built: the same
// window and identity, and a one-file page.
#include <array>
#include <cstring>

#include "config/app_context.hpp"

namespace morfanto::config {
namespace {

constexpr std::string_view page =
    "<!doctype html><html lang=\"it\"><head><meta charset=\"utf-8\"><title>Morfanto</title>"
    "</head><body><div id=\"root\"></div></body></html>";

// The single entry's bytes point straight into page's static storage; its compressed field holds
// the HTML as is.
const std::array<EmbeddedFile, 1> table{
    {{"/index.html",
      "text/html",
      {reinterpret_cast<const std::uint8_t*>(page.data()), page.size()}}}};

// Built once on first use: 32 × 32 pixels of four bytes each, 4096 bytes in all, every pixel the
// same with alpha 0xff.
const std::array<std::uint8_t, 32 * 32 * 4>& icon() {
  static const auto pixels = [] {
    std::array<std::uint8_t, 32 * 32 * 4> rgba{};
    for (std::size_t i = 0; i < 32 * 32; ++i) {
      rgba[i * 4] = 0x2a;
      rgba[i * 4 + 1] = 0x6f;
      rgba[i * 4 + 2] = 0xdb;
      rgba[i * 4 + 3] = 0xff;
    }
    return rgba;
  }();
  return pixels;
}

}  // namespace

// Linear search by exact key; nullptr when no key matches.
const EmbeddedFile* EmbeddedFiles::find(std::string_view key) const {
  for (const EmbeddedFile& file : files)
    if (file.key == key) return &file;
  return nullptr;
}

EmbeddedFiles embedded_files() { return {table}; }

// The stored bytes are returned unchanged, as a copy.
std::vector<std::uint8_t> decompress(const EmbeddedFile& file) {
  return {file.compressed.begin(), file.compressed.end()};
}

}  // namespace morfanto::config

namespace morfanto::run {

config::AppContext inner(config::EmbeddedFiles assets) {
  config::AppContext context;
  context.identity = {std::string(config::product_name), std::string(config::lower_name),
                      std::string(config::version_text), config::version,
                      std::string(config::identifier)};
  // The page "index.html" becomes the route key "/index.html" in the builder, which matches the
  // table's one key.
  context.windows.push_back({"main", "index.html", "Morfanto", 1280, 820, 980, 640});
  context.security.asset_scope = {"**"};
  context.assets = assets;
  // Copies the 4096 bytes into the bundle, matching the size × size × 4 check that set_icon makes.
  context.bundle.window_icon_rgba = config::icon();
  context.capabilities.push_back({"default", true, {"main"}, {"core:default", "dialog:default"}});
  return context;
}

}  // namespace morfanto::run
