// Fuzzes the BMP decoder with whole files.
#include "fuzz_input.hpp"
#include "imaging/decode/bmp_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morfanto::native::imaging;
  fuzz::check(decode::decode_bmp({data, size}));
  return 0;
}
