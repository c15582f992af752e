// The embedded table holds exactly the front end's dist folder, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/app_context.hpp"

namespace morfanto::config {
namespace {

namespace fs = std::filesystem;

// The front end's dist folder, given by the MORFANTO_UI_DIST build definition.
const fs::path dist = MORFANTO_UI_DIST;

// Returns an empty vector for a file it cannot open, which the check at 530 reports by key.
std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text_of(const EmbeddedFile& file) {
  const std::vector<std::uint8_t> bytes = decompress(file);
  return {bytes.begin(), bytes.end()};
}

// Builds keys the same way the embedding tool does ("/" plus the generic relative path), so these
// sets compare directly with the table's keys.
std::set<std::string> dist_keys() {
  std::set<std::string> keys;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) {
      keys.insert("/" + entry.path().lexically_relative(dist).generic_string());
    }
  }
  return keys;
}

// The set drops duplicate keys, which is why 469 compares its size with the table's length.
std::set<std::string> table_keys() {
  std::set<std::string> keys;
  for (const EmbeddedFile& file : embedded_files().files) keys.emplace(file.key);
  return keys;
}

TEST(EmbeddedFiles, KeysAreExactlyTheDistFolder) {
  ASSERT_TRUE(fs::is_directory(dist)) << dist;
  const std::set<std::string> keys = table_keys();
  EXPECT_EQ(keys, dist_keys());
  EXPECT_EQ(keys.size(), embedded_files().files.size()) << "a key appears twice";
}

TEST(EmbeddedFiles, ThePageHashedAssetsAndThePdfRenderersData) {
  const std::set<std::string> keys = table_keys();
  EXPECT_TRUE(keys.contains("/index.html"));
  // A name, a dash, a hash of six or more characters, then an extension; for example,
  // "/assets/app-Ab12Cd34.js" matches.
  const std::regex hashed_asset(R"(/assets/[A-Za-z0-9_.-]+-[A-Za-z0-9_-]{6,}\.[a-z0-9]+)");
  int scripts = 0, style_sheets = 0, workers = 0, renderer_data = 0;
  for (const std::string& key : keys) {
    if (key == "/index.html") continue;
    if (key.starts_with("/pdfjs/")) {
      ++renderer_data;
      continue;
    }
    EXPECT_TRUE(std::regex_match(key, hashed_asset)) << key;
    if (key.ends_with(".js")) ++scripts;
    if (key.ends_with(".css")) ++style_sheets;
    if (key.ends_with(".mjs")) ++workers;
  }
  EXPECT_EQ(scripts, 1);
  EXPECT_EQ(style_sheets, 1);
  EXPECT_EQ(workers, 1) << "the PDF renderer's worker";
  // 4 counts the page, script, style sheet and worker; every other file must be under /pdfjs/, so
  // any stray file breaks the count.
  EXPECT_EQ(keys.size(), 4u + renderer_data);
}

// The renderer's decoders, colour-management module, standard fonts and CMaps as pdfjs-dist ships
// them, and nothing more: not their licences or the decoders' JavaScript fallbacks.
TEST(EmbeddedFiles, ThePdfRenderersDataIsWhatItReads) {
  // From pdfjs-dist only the three named wasm decoders and the .bcmap, .pfb and .ttf files of
  // standard_fonts and cmaps are expected; other files in those folders are left out.
  const fs::path pdfjs = MORFANTO_PDFJS_DIST;
  std::set<std::string> expected = {"/pdfjs/wasm/openjpeg.wasm", "/pdfjs/wasm/jbig2.wasm",
                                    "/pdfjs/wasm/qcms_bg.wasm"};
  for (const std::string folder : {"standard_fonts", "cmaps"}) {
    for (const auto& entry : fs::directory_iterator(pdfjs / folder)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".bcmap") || name.ends_with(".pfb") || name.ends_with(".ttf"))
        expected.insert("/pdfjs/" + folder + "/" + name);
    }
  }
  // Guards against an empty or wrong pdfjs folder, which would make the expected set trivially
  // small.
  ASSERT_GT(expected.size(), 100u) << pdfjs;
  std::set<std::string> embedded;
  for (const std::string& key : table_keys())
    if (key.starts_with("/pdfjs/")) embedded.insert(key);
  EXPECT_EQ(embedded, expected);
}

// Takes the last .mjs key found; the test at 491 expects exactly one. Each script must then
// contain that key, leading "/" included.
TEST(EmbeddedFiles, TheScriptNamesThePdfWorker) {
  const EmbeddedFiles files = embedded_files();
  std::string worker;
  for (const EmbeddedFile& file : files.files)
    if (file.key.ends_with(".mjs")) worker = file.key;
  ASSERT_FALSE(worker.empty());
  for (const EmbeddedFile& file : files.files) {
    if (!file.key.ends_with(".js")) continue;
    EXPECT_NE(text_of(file).find(worker), std::string::npos)
        << file.key << " does not name " << worker;
  }
}

TEST(EmbeddedFiles, EachDecompressesToItsDistFile) {
  for (const EmbeddedFile& file : embedded_files().files) {
    // substr(1) drops the key's leading "/", so the key joins onto the dist path.
    const std::vector<std::uint8_t> expected = read_file(dist / std::string(file.key.substr(1)));
    ASSERT_FALSE(expected.empty()) << file.key;
    // Strictly smaller: a file that brotli cannot shrink fails here.
    EXPECT_LT(file.compressed.size(), expected.size()) << file.key << " is not compressed";
    EXPECT_EQ(decompress(file), expected) << file.key;
  }
}

TEST(EmbeddedFiles, ServedWithTheirTypes) {
  for (const EmbeddedFile& file : embedded_files().files) {
    const std::string_view key = file.key;
    // Any extension not listed here expects "", so every file type embedded today must be one of
    // these.
    const std::string_view expected =
        key.ends_with(".html")                               ? "text/html"
        : key.ends_with(".css")                              ? "text/css"
        : key.ends_with(".wasm")                             ? "application/wasm"
        : key.ends_with(".ttf")                              ? "font/ttf"
        : (key.ends_with(".js") || key.ends_with(".mjs"))    ? "text/javascript"
        : (key.ends_with(".bcmap") || key.ends_with(".pfb")) ? "application/octet-stream"
                                                             : "";
    EXPECT_EQ(file.mime, expected) << key;
  }
}

TEST(EmbeddedFiles, PageRefersToTheEmbeddedScriptAndStyleSheet) {
  const EmbeddedFiles files = embedded_files();
  const EmbeddedFile* page = files.find("/index.html");
  ASSERT_NE(page, nullptr);
  const std::string html = text_of(*page);
  EXPECT_NE(html.find("<html lang=\"it\">"), std::string::npos);
  EXPECT_NE(html.find("<title>Morfanto</title>"), std::string::npos);
  EXPECT_NE(html.find("id=\"root\""), std::string::npos);

  std::smatch match;
  // Takes the first module script's src. It must be an exact table key, so the page's references
  // resolve against the embedded files and not just in dist.
  const std::regex module_script(R"re(<script type="module"[^>]*\ssrc="([^"]+)")re");
  ASSERT_TRUE(std::regex_search(html, match, module_script)) << html;
  const std::string script = match[1];
  EXPECT_TRUE(script.ends_with(".js")) << script;
  EXPECT_NE(files.find(script), nullptr) << script;

  const std::regex style_sheet(R"re(<link rel="stylesheet"[^>]*\shref="([^"]+)")re");
  ASSERT_TRUE(std::regex_search(html, match, style_sheet)) << html;
  const std::string css = match[1];
  EXPECT_TRUE(css.ends_with(".css")) << css;
  EXPECT_NE(files.find(css), nullptr) << css;
}

// find inserts no "/", ignores no case and does no prefix matching; "/" alone is not a key.
TEST(EmbeddedFiles, FindIsExactOnTheWholeKey) {
  const EmbeddedFiles files = embedded_files();
  ASSERT_NE(files.find("/index.html"), nullptr);
  EXPECT_EQ(files.find("/index.html")->key, "/index.html");
  EXPECT_EQ(files.find("index.html"), nullptr);
  EXPECT_EQ(files.find("/INDEX.HTML"), nullptr);
  EXPECT_EQ(files.find("/index.htm"), nullptr);
  EXPECT_EQ(files.find(""), nullptr);
  EXPECT_EQ(files.find("/"), nullptr);
}

TEST(EmbeddedFiles, CorruptDataIsAnErrorNotShortContent) {
  const EmbeddedFile* page = embedded_files().find("/index.html");
  ASSERT_NE(page, nullptr);
  // Cut short: the stream never reaches its end.
  const EmbeddedFile truncated{page->key, page->mime,
                               page->compressed.first(page->compressed.size() / 2)};
  EXPECT_THROW(decompress(truncated), std::runtime_error);
  // Not brotli at all.
  const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12, 0x34};
  const EmbeddedFile bad{"/bad", "text/plain", garbage};
  // Whichever way the decoder stops short of a complete stream, decompress throws the same
  // runtime_error, not bad_alloc.
  EXPECT_THROW(decompress(bad), std::runtime_error);
}

}  // namespace
}  // namespace morfanto::config
