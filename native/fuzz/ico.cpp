// Fuzzes the ICO decoder (and through it the bitmap and PNG decoders on bytes in memory).
#include "fuzz_input.hpp"
#include "imaging/decode/ico_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morfanto::native::imaging;
  fuzz::check(decode::decode_ico({data, size}));
  return 0;
}
