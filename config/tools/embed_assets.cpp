// Build-time tool: turns the front end's dist folder into a C++ source holding every file,
// brotli-compressed, keyed by its absolute path in the web view's origin.
//
//   morfanto-embed-assets DIST_FOLDER OUTPUT.cpp
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/ascii.hpp"
#include "cpp_source_writer.hpp"

namespace fs = std::filesystem;
using morfanto::tools::bytes_literal;
using morfanto::tools::string_literal;

namespace {

std::string_view mime_type(const fs::path& path) {
  static const std::map<std::string, std::string_view> by_extension = {
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".avif", "image/avif"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain"},
      {".xml", "application/xml"},
      {".pdf", "application/pdf"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
      {".mp4", "video/mp4"},
      {".webm", "video/webm"},
      {".bcmap", "application/octet-stream"},
  };
  auto found = by_extension.find(morfanto::ascii_lowercase(path.extension().string()));
  return found == by_extension.end() ? std::string_view("application/octet-stream") : found->second;
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> brotli_compress(const std::vector<std::uint8_t>& input) {
  std::size_t size = BrotliEncoderMaxCompressedSize(input.size());
  if (size == 0) size = input.size() + 1024;  // the bound is 0 only for huge inputs
  std::vector<std::uint8_t> output(size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             input.size(), input.data(), &size, output.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  output.resize(size);
  return output;
}

// Every file read and compressed, on every core: brotli's best quality is most of this step.
std::vector<std::vector<std::uint8_t>> compress_all(const std::vector<fs::path>& paths) {
  std::vector<std::vector<std::uint8_t>> compressed(paths.size());
  std::vector<std::exception_ptr> failures(paths.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t at = next++; at < paths.size(); at = next++) {
      try {
        compressed[at] = brotli_compress(read_file(paths[at]));
      } catch (...) {
        failures[at] = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (unsigned more = 1; more < std::thread::hardware_concurrency(); ++more)
      helpers.emplace_back(work);
    work();
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  return compressed;
}

// Every regular file below the folder, by its key: "/" + its path relative to the folder.
std::map<std::string, fs::path> list_files(const fs::path& folder) {
  std::map<std::string, fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files.emplace("/" + entry.path().lexically_relative(folder).generic_string(), entry.path());
  }
  return files;
}

std::string generate_source(const std::map<std::string, fs::path>& files) {
  std::string out =
      "// Generated at build time from the front end's dist folder. Do not edit.\n"
      "#include <cstdint>\n\n"
      "#include \"config/app_context.hpp\"\n\n"
      "namespace morfanto::config {\n"
      "namespace {\n\n";
  std::vector<fs::path> paths;
  for (const auto& entry : files) paths.push_back(entry.second);
  const std::vector<std::vector<std::uint8_t>> compressed = compress_all(paths);
  // Each array ends in its literal's NUL, which is not part of the file.
  std::string table = "constexpr EmbeddedFile table[] = {\n";
  std::size_t index = 0;
  for (const auto& [key, path] : files) {
    const std::string name = "file_" + std::to_string(index);
    out += "// " + key + "\n";
    out += "constexpr std::uint8_t " + name + "[] =" + bytes_literal(compressed[index]) + ";\n\n";
    table += "    {" + string_literal(key) + ", " + string_literal(mime_type(path)) + ", {" + name +
             ", sizeof " + name + " - 1}},\n";
    ++index;
  }
  table += "};\n\n";
  out += table;
  out +=
      "}  // namespace\n\n"
      "EmbeddedFiles embedded_files() { return EmbeddedFiles{table}; }\n\n"
      "}  // namespace morfanto::config\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: morfanto-embed-assets DIST_FOLDER OUTPUT.cpp\n";
    return 2;
  }
  try {
    const fs::path folder = argv[1];
    if (!fs::is_regular_file(folder / "index.html")) {
      std::cerr << "morfanto-embed-assets: " << (folder / "index.html").string()
                << " is missing; build the front end first (npm run build in ui/)\n";
      return 1;
    }
    morfanto::tools::write_file_atomically(argv[2], generate_source(list_files(folder)));
  } catch (const std::exception& error) {
    std::cerr << "morfanto-embed-assets: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
