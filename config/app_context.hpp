// The application's compiled-in configuration: identity, the window, web-view security, the
// embedded front-end files, bundle resources and the window's permissions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "identity.hpp"

namespace morfanto::config {

// One front-end file, brotli-compressed into the executable.
struct EmbeddedFile {
  std::string_view key;   // absolute path in the web view's origin, e.g. "/index.html"
  std::string_view mime;  // Content-Type to serve it with
  std::span<const std::uint8_t> compressed;
};

struct EmbeddedFiles {
  std::span<const EmbeddedFile> files;
  const EmbeddedFile* find(std::string_view key) const;
};

// The table generated at build time from the front end's dist folder.
EmbeddedFiles embedded_files();
// The file's original bytes.
std::vector<std::uint8_t> decompress(const EmbeddedFile& file);

struct Identity {
  std::string product_name;
  std::string lower_name;
  std::string version_text;
  SemanticVersion version;
  std::string identifier;
};

struct WindowConfig {
  std::string label;
  std::string page;  // key of the embedded page, without the leading "/"
  std::string title;
  int width, height;
  int min_width, min_height;
};

struct Security {
  std::optional<std::string> content_security_policy;  // none
  bool asset_protocol = true;
  std::vector<std::string> asset_scope;  // glob patterns of local paths the web view may load
};

struct BundleResources {
  std::vector<std::string> icons;
  std::span<const std::uint8_t> window_icon_rgba;  // 32 x 32 RGBA, rows from the top
  int window_icon_size = 32;
  std::vector<std::string> external_programs;
  std::string macos_minimum_system_version;
};

// Which of the shell's permission sets a window is granted.
struct Capability {
  std::string identifier;
  bool local_content_only = true;
  std::vector<std::string> windows;
  std::vector<std::string> permissions;  // e.g. "core:default", "dialog:default"
};

struct AppContext {
  Identity identity;
  std::vector<WindowConfig> windows;
  Security security;
  EmbeddedFiles assets;
  BundleResources bundle;
  std::vector<Capability> capabilities;
};

}  // namespace morfanto::config

namespace morfanto::run {
// Builds the configuration around the embedded file set.
config::AppContext inner(config::EmbeddedFiles assets);
}  // namespace morfanto::run
