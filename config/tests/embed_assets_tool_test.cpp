// The build-time embedding tool, run on folders made by the test.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test works in a new folder under /tmp that holds an empty dist; TearDown removes the whole
// folder, including the generated table.cpp.
class EmbedAssetsTool : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/morfanto-embed-test-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the created path.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directories(root / "dist");
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const std::string& relative, const std::string& content) {
    const fs::path path = root / "dist" / relative;
    fs::create_directories(path.parent_path());
    // Binary mode writes samples such as the wasm header, with its NUL byte, unchanged.
    std::ofstream(path, std::ios::binary) << content;
  }

  // Runs the tool; its exit status.
  int run() {
    // The tool's path comes from the MORFANTO_EMBED_ASSETS_TOOL build definition. Every argument
    // is single-quoted for the shell, and stderr is discarded, so the refusal tests print nothing.
    const std::string command = std::string("'") + MORFANTO_EMBED_ASSETS_TOOL + "' '" +
                                (root / "dist").string() + "' '" + output().string() +
                                "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // A tool killed by a signal gives -1, which the refusal tests count as failure, like any
    // nonzero exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path output() const { return root / "table.cpp"; }

  // Key → MIME type, from the generated table's rows.
  std::map<std::string, std::string> rows() const {
    std::ifstream in(output());
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::map<std::string, std::string> found;
    // Matches rows like {"/a.js", "text/javascript", {file_3, sizeof file_3 - 1}}. The
    // backreference \3 makes a row match only when both places name the same array.
    const std::regex row(R"re(\{"([^"]*)", "([^"]*)", \{file_(\d+), sizeof file_\3 - 1\}\})re");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), row);
         it != std::sregex_iterator(); ++it) {
      // In the map, a repeated key keeps only its last type.
      found[(*it)[1]] = (*it)[2];
    }
    return found;
  }

  fs::path root;
};

// Covers upper-case extensions (.SVG), only the last extension counting (.js.map), .mjs, and a
// file with no extension falling back to application/octet-stream.
TEST_F(EmbedAssetsTool, KeysEveryFileByItsAbsolutePathWithItsType) {
  write("index.html", "<!doctype html>");
  write("assets/app-Ab12Cd34.js", "export {}");
  write("assets/app-Ab12Cd34.css", "body{}");
  write("assets/worker-Zz99.mjs", "self.onmessage=null");
  write("assets/font.woff2", "wOF2");
  write("assets/engine.wasm", std::string("\0asm", 4));
  write("assets/logo.SVG", "<svg/>");
  write("assets/app.js.map", "{}");
  write("assets/photo.png", "png");
  write("data/table.json", "[]");
  write("LICENSE", "text");
  ASSERT_EQ(run(), 0);
  const std::map<std::string, std::string> expected = {
      {"/index.html", "text/html"},
      {"/assets/app-Ab12Cd34.js", "text/javascript"},
      {"/assets/app-Ab12Cd34.css", "text/css"},
      {"/assets/worker-Zz99.mjs", "text/javascript"},
      {"/assets/font.woff2", "font/woff2"},
      {"/assets/engine.wasm", "application/wasm"},
      {"/assets/logo.SVG", "image/svg+xml"},
      {"/assets/app.js.map", "application/json"},
      {"/assets/photo.png", "image/png"},
      {"/data/table.json", "application/json"},
      {"/LICENSE", "application/octet-stream"},
  };
  EXPECT_EQ(rows(), expected);
}

// The tool must stop before writing anything: a nonzero exit alone is not enough, no table.cpp may
// exist either.
TEST_F(EmbedAssetsTool, RefusesAFolderWithoutThePage) {
  write("assets/app.js", "export {}");
  EXPECT_NE(run(), 0);
  EXPECT_FALSE(fs::exists(output()));
}

TEST_F(EmbedAssetsTool, RefusesAMissingFolder) {
  fs::remove_all(root / "dist");
  EXPECT_NE(run(), 0);
  EXPECT_FALSE(fs::exists(output()));
}

}  // namespace
