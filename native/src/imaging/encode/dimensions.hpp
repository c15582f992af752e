// The dimension check that every encoder makes before it writes anything.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.hpp"
#include "imaging/image.hpp"

namespace morfanto::native::imaging::encoding {

// An error naming the format unless width and height each lie in 1..`largest`.
Status check_dimensions(const Image& image, const std::string& format, std::uint64_t largest);

// Decimal text of an unsigned number.
std::string decimal(std::uint64_t value);

}  // namespace morfanto::native::imaging::encoding
