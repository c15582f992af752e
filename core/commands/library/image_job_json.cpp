// Every record is described by a table of its fields in declared order; one routine reads the
// object form and the array form of any of them, so the rules (key order, null where allowed,
// required fields, lengths) hold alike for ImageJob, Crop and Filters.
#include "image_job_json.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/args.hpp"

namespace morfanto::commands::library {
namespace {

using native::imaging::Crop;
using native::imaging::Filters;
using native::imaging::ImageJob;

// A value that the record does not take; caught once, at the top of the decoding.
struct Refusal {
  std::string message;
};

// The Refusal is caught by read_field, which prefixes the field key, and finally by
// decode_image_job. Nothing throws past the decoder.
[[noreturn]] void refuse(std::string message) { throw Refusal{std::move(message)}; }

std::string found(const char* what, const Json& value) {
  // Every number has the same type name, so a refused number is shown as written.
  const std::string seen = value.is_number() ? value.dump() : json_type_name(value);
  // A string where a number is wanted gives "atteso un numero, trovato " plus json_type_name's
  // text. A refused 3.5 shows as "trovato 3.5".
  return std::string("atteso ") + what + ", trovato " + seen;
}

std::string text(const Json& value) {
  if (!value.is_string()) refuse(found("un testo", value));
  return value.get<std::string>();
}

std::optional<std::string> optional_text(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) refuse(found("un testo o null", value));
  return value.get<std::string>();
}

bool boolean(const Json& value) {
  if (!value.is_boolean()) refuse(found("un booleano", value));
  return value.get<bool>();
}

// A whole number written without fraction or exponent (the JSON reader keeps those as integers),
// from 0 to `largest`.
std::uint64_t whole(const Json& value, std::uint64_t largest, const char* what) {
  // Unsigned values are compared directly, and signed ones must also be non-negative. Numbers
  // stored as floating point fail both tests, so 3.0 is refused. With largest 255, the values -1
  // and 256 are both refused.
  const bool fits = value.is_number_unsigned()
                        ? value.get<std::uint64_t>() <= largest
                        : value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
                              static_cast<std::uint64_t>(value.get<std::int64_t>()) <= largest;
  if (!fits) refuse(found(what, value));
  // Reached only when fits holds, so the value is non-negative and reads back unchanged as
  // unsigned.
  return value.get<std::uint64_t>();
}

std::uint32_t u32(const Json& value) {
  return static_cast<std::uint32_t>(whole(value, 4294967295u, "un intero da 0 a 4294967295"));
}

std::optional<std::uint32_t> optional_u32(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return static_cast<std::uint32_t>(
      whole(value, 4294967295u, "un intero da 0 a 4294967295 o null"));
}

double f64(const Json& value) {
  if (!value.is_number()) refuse(found("un numero", value));
  return value.get<double>();
}

// The nearest 32-bit float to the number as written; past the float range that is infinite.
float f32(const Json& value) {
  // Integers are converted straight to float, so they are rounded once rather than through an
  // intermediate double.
  if (value.is_number_unsigned()) return static_cast<float>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<float>(value.get<std::int64_t>());
  if (!value.is_number()) refuse(found("un numero", value));
  return static_cast<float>(value.get<double>());
}

template <typename Record>
struct Field {
  const char* key;
  bool required;
  // Sets one member of the record from the value and may call refuse. Only required fields are
  // checked for presence.
  std::function<void(Record&, const Json&)> read;
};

template <typename Record>
struct Shape {
  const char* name;             // "struct ImageJob"
  std::size_t shortest_array;   // fewer elements fail
  const char* length_expected;  // what a short array is told it should have been
  std::vector<Field<Record>> fields;
};

std::string in_field(const char* key, const std::string& message) {
  return std::string("campo `") + key + "`: " + message;
}

template <typename Record>
void read_field(Record& record, const Field<Record>& field, const Json& value) {
  try {
    field.read(record, value);
  } catch (Refusal& refusal) {
    // Refusals nest. A bad x inside crop first becomes "campo `x`: …" in the inner decode, then
    // "campo `crop`: campo `x`: …" here.
    refuse(in_field(field.key, refusal.message));
  }
}

template <typename Record>
Record decode(const Json& value, const Shape<Record>& shape) {
  // Members the input does not give keep the values from Record's default construction.
  Record record;
  const auto& fields = shape.fields;
  if (value.is_object()) {
    std::vector<std::pair<const std::string*, const Json*>> entries;
    // The pointers refer into value, which outlives this call.
    for (auto it = value.begin(); it != value.end(); ++it) entries.emplace_back(&it.key(), &*it);
    // Sorting by key bytes fixes which bad field is reported first. For example, "crop" is read
    // before "input", and "flipH" before "format".
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return *a.first < *b.first; });
    std::vector<bool> seen(fields.size());
    for (const auto& [key, field_value] : entries) {
      const auto field =
          std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return *key == f.key; });
      // Keys that match no field are skipped without error.
      if (field == fields.end()) continue;
      read_field(record, *field, *field_value);
      seen[field - fields.begin()] = true;
    }
    // Presence is checked only after every given value has been read. A wrong type therefore takes
    // precedence over a missing field.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].required && !seen[i]) {
        refuse(std::string("missing field `") + fields[i].key + "`");
      }
    }
    return record;
  }
  if (value.is_array()) {
    const std::size_t length = value.size();
    // Leading elements are read before the length is checked, so their type errors come first.
    // Elements past the field count are never read.
    for (std::size_t i = 0; i < std::min(length, fields.size()); ++i) {
      read_field(record, fields[i], value[i]);
    }
    // For ImageJob, 12 elements fail with "… atteso struct ImageJob with 14 elements". With 13,
    // stripMetadata keeps its default. For Filters the shortest length is 0, so [] gives default
    // filters.
    if (length < shape.shortest_array) {
      refuse("lunghezza non valida: " + std::to_string(length) + ", atteso " +
             shape.length_expected);
    }
    // A 15-element ImageJob array has all 14 fields read before this refuses it.
    if (length > fields.size()) {
      refuse("lunghezza non valida: " + std::to_string(length) +
             ", atteso fewer elements in array");
    }
    return record;
  }
  // Any other JSON type, such as a string, gives "atteso struct ImageJob, trovato …". No return is
  // needed because refuse never returns.
  refuse(found(shape.name, value));
}

const Shape<Crop>& crop_shape() {
  // The language builds the static table once, on the first call, even with several threads. All
  // four keys are required, so an object form needs x, y, w and h.
  static const Shape<Crop> shape{"struct Crop",
                                 4,
                                 "struct Crop with 4 elements",
                                 {
                                     {"x", true, [](Crop& c, const Json& v) { c.x = f64(v); }},
                                     {"y", true, [](Crop& c, const Json& v) { c.y = f64(v); }},
                                     {"w", true, [](Crop& c, const Json& v) { c.w = f64(v); }},
                                     {"h", true, [](Crop& c, const Json& v) { c.h = f64(v); }},
                                 }};
  return shape;
}

const Shape<Filters>& filters_shape() {
  // Every key is optional, so {} and [] both decode to default filters.
  static const Shape<Filters> shape{
      "struct Filters",
      0,
      "struct Filters with 10 elements",
      {
          {"blur", false, [](Filters& f, const Json& v) { f.blur = f32(v); }},
          {"sharpen", false, [](Filters& f, const Json& v) { f.sharpen = f32(v); }},
          {"brightness", false, [](Filters& f, const Json& v) { f.brightness = f32(v); }},
          {"saturation", false, [](Filters& f, const Json& v) { f.saturation = f32(v); }},
          {"hue", false, [](Filters& f, const Json& v) { f.hue = f32(v); }},
          {"contrast", false, [](Filters& f, const Json& v) { f.contrast = f32(v); }},
          {"grayscale", false, [](Filters& f, const Json& v) { f.grayscale = boolean(v); }},
          {"sepia", false, [](Filters& f, const Json& v) { f.sepia = boolean(v); }},
          {"negate", false, [](Filters& f, const Json& v) { f.negate = boolean(v); }},
          {"vignette", false, [](Filters& f, const Json& v) { f.vignette = f32(v); }},
      }};
  return shape;
}

// A record that may be null, which counts as absent.
template <typename Record>
std::optional<Record> optional_record(const Json& value, const Shape<Record>& shape) {
  // Null is accepted only for fields that go through this function or the optional readers. A null
  // rotate or quality is refused.
  if (value.is_null()) return std::nullopt;
  return decode(value, shape);
}

const Shape<ImageJob>& job_shape() {
  // Only the first three fields are required. Crop and filters decode through their own tables,
  // with the same rules applied.
  static const Shape<ImageJob> shape{
      "struct ImageJob",
      13,
      "struct ImageJob with 14 elements",
      {
          {"input", true, [](ImageJob& j, const Json& v) { j.input = text(v); }},
          {"output", true, [](ImageJob& j, const Json& v) { j.output = text(v); }},
          {"format", true, [](ImageJob& j, const Json& v) { j.format = text(v); }},
          {"quality", false,
           [](ImageJob& j, const Json& v) {
             // whole caps the value at 255, so the narrowing cast cannot wrap.
             j.quality = static_cast<std::uint8_t>(whole(v, 255, "un intero da 0 a 255"));
           }},
          {"crop", false,
           [](ImageJob& j, const Json& v) { j.crop = optional_record(v, crop_shape()); }},
          {"resizeMode", false,
           [](ImageJob& j, const Json& v) { j.resize_mode = optional_text(v); }},
          {"width", false, [](ImageJob& j, const Json& v) { j.width = optional_u32(v); }},
          {"height", false, [](ImageJob& j, const Json& v) { j.height = optional_u32(v); }},
          {"rotate", false, [](ImageJob& j, const Json& v) { j.rotate = u32(v); }},
          {"flipH", false, [](ImageJob& j, const Json& v) { j.flip_h = boolean(v); }},
          {"flipV", false, [](ImageJob& j, const Json& v) { j.flip_v = boolean(v); }},
          {"filters", false,
           [](ImageJob& j, const Json& v) { j.filters = optional_record(v, filters_shape()); }},
          {"lut", false, [](ImageJob& j, const Json& v) { j.lut = optional_text(v); }},
          {"stripMetadata", false,
           [](ImageJob& j, const Json& v) { j.strip_metadata = boolean(v); }},
      }};
  return shape;
}

}  // namespace

Result<ImageJob> decode_image_job(const Json& value) {
  try {
    return decode(value, job_shape());
  } catch (Refusal& refusal) {
    // The refusal message becomes the Error as it stands.
    return Error(std::move(refusal.message));
  }
}

}  // namespace morfanto::commands::library
