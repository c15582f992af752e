// The application's configuration, written down as code: nothing here is read at run time.
#include "config/app_context.hpp"

#include "config/window_icon.hpp"

namespace morfanto::run {

namespace {

constexpr std::string_view main_window = "main";

config::Identity identity() {
  return {
      .product_name = std::string(config::product_name),
      .lower_name = std::string(config::lower_name),
      .version_text = std::string(config::version_text),
      .version = config::version,
      .identifier = std::string(config::identifier),
  };
}

config::WindowConfig the_window() {
  return {
      .label = std::string(main_window),
      .page = "index.html",
      .title = std::string(config::product_name),
      .width = 1280,
      .height = 820,
      .min_width = 980,
      .min_height = 640,
  };
}

config::Security security() {
  return {
      .content_security_policy = std::nullopt,
      .asset_protocol = true,
      .asset_scope = {"**"},  // the page previews any local file the user picks
  };
}

config::BundleResources bundle() {
  return {
      .icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                "icons/icon.png"},
      .window_icon_rgba = config::window_icon_rgba(),
      .window_icon_size = config::window_icon_size,
      .external_programs = {"binaries/ffmpeg", "binaries/ffprobe", "binaries/whisper-cli",
                            "binaries/morfanto-ocr"},
      .macos_minimum_system_version = "15.0",
  };
}

// The window gets the shell's default sets of its core areas and of the dialog service, no more.
config::Capability main_window_capability() {
  return {
      .identifier = "default",
      .local_content_only = true,
      .windows = {std::string(main_window)},
      .permissions = {"core:default", "dialog:default"},
  };
}

}  // namespace

config::AppContext inner(config::EmbeddedFiles assets) {
  return {
      .identity = identity(),
      .windows = {the_window()},
      .security = security(),
      .assets = assets,
      .bundle = bundle(),
      .capabilities = {main_window_capability()},
  };
}

}  // namespace morfanto::run
