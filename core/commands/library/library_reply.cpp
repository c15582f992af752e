#include "library_reply.hpp"

#include <charconv>
#include <cmath>

namespace morfanto::commands::library {

Json number_json(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// The JSON writer prints doubles; the double nearest to the float's shortest decimal prints as
// that decimal, where the float widened to double would print all its binary digits.
Json number_json(float value) {
  if (!std::isfinite(value)) return Json(nullptr);
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double nearest = 0;
  std::from_chars(text, written.ptr, nearest);
  return Json(nearest);
}

Json lut_json(const native::lut::Lut& lut) {
  Json data = Json::array();
  data.get_ref<Json::array_t&>().reserve(lut.data.size());
  for (const float value : lut.data) data.push_back(number_json(value));
  Json object = Json::object();
  object["size"] = lut.size;
  object["data"] = std::move(data);
  return object;
}

Json numbers_json(std::span<const double> values) {
  Json array = Json::array();
  array.get_ref<Json::array_t&>().reserve(values.size());
  for (const double value : values) array.push_back(number_json(value));
  return array;
}

}  // namespace morfanto::commands::library
