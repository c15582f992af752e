// morfanto-cube-read PATH: reads a ".cube" file with the media library's own reader and prints the
// table as one JSON line {"size": N, "data": [...]}, each value in the shortest form that reads
// back to the same 32-bit float, so that tests can compare what a writer wrote with what the
// library reads.
#include <charconv>
#include <cstdio>
#include <string>

#include "lut/lut.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: morfanto-cube-read PERCORSO\n");
    return 2;
  }
  auto table = morfanto::native::lut::Lut::load(argv[1]);
  if (!table) {
    std::fprintf(stderr, "%s\n", table.error().full_text().c_str());
    return 1;
  }
  std::string out = "{\"size\":" + std::to_string(table->size) + ",\"data\":[";
  char number[32];
  for (std::size_t i = 0; i < table->data.size(); ++i) {
    if (i > 0) out += ',';
    const auto end = std::to_chars(number, number + sizeof number, table->data[i]).ptr;
    out.append(number, end);
  }
  out += "]}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
