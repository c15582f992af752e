// Fuzzes the Exif reader: any block gives no orientation or one from 1 to 8.
#include "imaging/decode/exif.hpp"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto orientation = morfanto::native::imaging::decode::exif_orientation({data, size});
  if (orientation && (*orientation < 1 || *orientation > 8)) std::abort();
  return 0;
}
