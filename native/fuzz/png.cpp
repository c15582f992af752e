// Fuzzes the PNG decoder with whole files.
#include "fuzz_input.hpp"
#include "imaging/decode/png_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morfanto::native::imaging;
  return fuzz::decode_as_file(data, size,
                              [](const decode::Input& input) { return decode::decode_png(input); });
}
