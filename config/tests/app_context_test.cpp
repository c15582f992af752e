// The configuration record's values.
#include "config/app_context.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace morfanto::config {
namespace {

using Strings = std::vector<std::string>;

// Each test gets a fresh context built from the build's real embedded table.
class AppContextTest : public ::testing::Test {
 protected:
  AppContext context = run::inner(embedded_files());
};

TEST_F(AppContextTest, Identity) {
  EXPECT_EQ(context.identity.product_name, "Morfanto");
  EXPECT_EQ(context.identity.lower_name, "morfanto");
  EXPECT_EQ(context.identity.version_text, "0.2.0");
  EXPECT_EQ(context.identity.version.major, 0);
  EXPECT_EQ(context.identity.version.minor, 2);
  EXPECT_EQ(context.identity.version.patch, 0);
  EXPECT_EQ(context.identity.identifier, "app.morfanto.morfanto");
}

// The find check joins the window to the assets: page is stored without the leading "/" that every
// table key has.
TEST_F(AppContextTest, ExactlyOneMainWindowShowingThePage) {
  ASSERT_EQ(context.windows.size(), 1u);
  const WindowConfig& window = context.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.page, "index.html");
  EXPECT_EQ(window.title, "Morfanto");
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.height, 820);
  EXPECT_EQ(window.min_width, 980);
  EXPECT_EQ(window.min_height, 640);
  // The page the window shows is one of the embedded files.
  EXPECT_NE(context.assets.find("/" + window.page), nullptr);
}

TEST_F(AppContextTest, NoContentSecurityPolicyAndAssetProtocolOverEveryPath) {
  EXPECT_FALSE(context.security.content_security_policy.has_value());
  EXPECT_TRUE(context.security.asset_protocol);
  EXPECT_EQ(context.security.asset_scope, Strings{"**"});
}

// Checks that inner keeps the span it is given instead of copying it: the context's span has the
// same data pointer and size as the table's, and a one-file table on the stack is found at that
// local object's own address.
TEST_F(AppContextTest, KeepsTheEmbeddedFilesItWasGiven) {
  const EmbeddedFiles files = embedded_files();
  EXPECT_EQ(context.assets.files.data(), files.files.data());
  EXPECT_EQ(context.assets.files.size(), files.files.size());

  // An empty compressed span is enough here, because find only compares keys and nothing
  // decompresses this file.
  const EmbeddedFile only{"/x.txt", "text/plain", {}};
  const AppContext other = run::inner(EmbeddedFiles{std::span(&only, 1)});
  ASSERT_EQ(other.assets.files.size(), 1u);
  EXPECT_EQ(other.assets.find("/x.txt"), &only);
}

TEST_F(AppContextTest, BundleResources) {
  EXPECT_EQ(context.bundle.icons,
            (Strings{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                     "icons/icon.icns", "icons/icon.png"}));
  EXPECT_EQ(context.bundle.window_icon_size, 32);
  // 4096 is 32 × 32 pixels × 4 bytes of RGBA, which agrees with window_icon_size.
  EXPECT_EQ(context.bundle.window_icon_rgba.size(), 4096u);
  EXPECT_EQ(context.bundle.external_programs,
            (Strings{"binaries/ffmpeg", "binaries/ffprobe", "binaries/whisper-cli",
                     "binaries/morfanto-ocr"}));
  EXPECT_EQ(context.bundle.macos_minimum_system_version, "15.0");
}

TEST_F(AppContextTest, OneLocalCapabilityForTheMainWindowWithTheDefaultSets) {
  ASSERT_EQ(context.capabilities.size(), 1u);
  const Capability& capability = context.capabilities[0];
  // Only checks that the identifier is not empty, so its value can change without breaking this
  // test.
  EXPECT_FALSE(capability.identifier.empty());
  EXPECT_TRUE(capability.local_content_only);
  EXPECT_EQ(capability.windows, Strings{"main"});
  EXPECT_EQ(capability.permissions, (Strings{"core:default", "dialog:default"}));
}

}  // namespace
}  // namespace morfanto::config
