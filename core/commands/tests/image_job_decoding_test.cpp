// The ImageJob record of image_process as the dispatcher decodes it: every field absent, null and
// of a wrong type, the array form, key order and the texts of the refusals, through the real
// driver. A job that decodes runs and fails on its missing source; one that does not is refused
// before any work with the argument error.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "commands/library/image_job_json.hpp"
#include "driver_client.hpp"
#include "media_test_folder.hpp"

namespace morfanto::test {
namespace {

namespace fs = std::filesystem;

// The common beginning of every refusal: a refused case passes only if the whole reply equals this
// prefix followed by its `text`, so a wrong prefix fails every refused case.
constexpr const char* kRefused = "Argomento `job` del comando image_process non valido: ";

// A single row of the table. `name` labels failures. A `job` that is an object is merged with the
// required fields by job_of. Any other `job` (a text, a number, null or an array) is sent exactly
// as written.
struct Case {
  const char* name;
  Json job;          // `input`, `output` and `format` are added unless the case sets them
  std::string text;  // "" when the job decodes, else the decoder's message
};

// Builds the positional form of the record, from `input` through `stripMetadata`. The list is cut
// from the end or padded with nulls to `length`. Example: 12 drops `lut` and `stripMetadata`, and
// 15 appends one null. The source path does not exist, so an accepted array fails when the job
// reads its source.
Json array_job(std::size_t length) {
  Json values = Json::array({"/nessuna/parte.png", "/nessuna/uscita.png", "png", 85, nullptr,
                             nullptr, nullptr, nullptr, 0, false, false, nullptr, nullptr, false});
  while (values.size() > length) values.erase(values.size() - 1);
  while (values.size() < length) values.push_back(nullptr);
  return values;
}

// Each row either decodes, with empty `text`, or is refused with exactly that message. Within an
// object job, the value "DROP" removes a required key instead of setting it.
const Case kCases[] = {
    // Accepted: absent and null where the record allows them, and the array forms.
    {"only the required fields", Json::object(), ""},
    {"quality at both ends", {{"quality", 0}}, ""},
    {"quality 255", {{"quality", 255}}, ""},
    {"crop null", {{"crop", nullptr}}, ""},
    {"crop as an array", {{"crop", {1, 2, 3, 4}}}, ""},
    {"crop of any numbers", {{"crop", {{"x", -1.5}, {"y", 1e300}, {"w", 0.25}, {"h", -7}}}}, ""},
    {"resizeMode null", {{"resizeMode", nullptr}}, ""},
    {"width and height null", {{"width", nullptr}, {"height", nullptr}}, ""},
    {"filters empty", {{"filters", Json::object()}}, ""},
    {"filters null", {{"filters", nullptr}}, ""},
    {"filters as a short array", {{"filters", {1, 0.5}}}, ""},
    {"filters as a full array", {{"filters", {0, 0, 1, 1, 0, 1, false, true, false, 0.2}}}, ""},
    {"filter beyond the float range", {{"filters", {{"blur", 1e39}}}}, ""},
    {"lut null", {{"lut", nullptr}}, ""},
    {"unknown keys everywhere",
     {{"colour", "rosso"},
      {"crop", {{"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}, {"z", "?"}}},
      {"filters", {{"glow", true}}}},
     ""},
    {"array of 13", array_job(13), ""},
    {"array of 14", array_job(14), ""},

    // Refused: the record itself.
    {"a text", "lavoro", "atteso struct ImageJob, trovato un testo"},
    {"a number", 5, "atteso struct ImageJob, trovato 5"},
    {"null", nullptr, "atteso struct ImageJob, trovato null"},
    {"array of 12", array_job(12),
     "lunghezza non valida: 12, atteso struct ImageJob with 14 elements"},
    {"array of 15", array_job(15), "lunghezza non valida: 15, atteso fewer elements in array"},
    {"array with a wrong element",
     [] {
       // Element 3 of the positional form is `quality`, so the refusal names that field even
       // though the array has no keys.
       Json job = array_job(14);
       job[3] = "85";
       return job;
     }(),
     "campo `quality`: atteso un intero da 0 a 255, trovato un testo"},

    // Required fields, tested in declared order after all keys.
    {"no input",
     {{"output", "/o.png"}, {"format", "png"}, {"input", nullptr}},
     "campo `input`: atteso un testo, trovato null"},
    {"no output", {{"output", "DROP"}}, "missing field `output`"},
    {"no output nor format", {{"output", "DROP"}, {"format", "DROP"}}, "missing field `output`"},
    {"format null", {{"format", nullptr}}, "campo `format`: atteso un testo, trovato null"},

    // Numbers where an unsigned integer is expected.
    {"quality 256",
     {{"quality", 256}},
     "campo `quality`: atteso un intero da 0 a 255, trovato 256"},
    {"quality -1", {{"quality", -1}}, "campo `quality`: atteso un intero da 0 a 255, trovato -1"},
    {"quality 85.0",
     {{"quality", 85.0}},
     "campo `quality`: atteso un intero da 0 a 255, trovato 85.0"},
    {"quality null",
     {{"quality", nullptr}},
     "campo `quality`: atteso un intero da 0 a 255, trovato null"},
    {"rotate null",
     {{"rotate", nullptr}},
     "campo `rotate`: atteso un intero da 0 a 4294967295, trovato null"},
    {"rotate beyond 32 bits",
     {{"rotate", 4294967296u}},
     "campo `rotate`: atteso un intero da 0 a 4294967295, trovato 4294967296"},
    {"width negative",
     {{"width", -1}},
     "campo `width`: atteso un intero da 0 a 4294967295 o null, trovato -1"},
    {"height a text",
     {{"height", "10"}},
     "campo `height`: atteso un intero da 0 a 4294967295 o null, trovato un testo"},

    // Switches and texts.
    {"flipH null", {{"flipH", nullptr}}, "campo `flipH`: atteso un booleano, trovato null"},
    {"flipV a text", {{"flipV", "true"}}, "campo `flipV`: atteso un booleano, trovato un testo"},
    {"stripMetadata null",
     {{"stripMetadata", nullptr}},
     "campo `stripMetadata`: atteso un booleano, trovato null"},
    {"resizeMode a number",
     {{"resizeMode", 1}},
     "campo `resizeMode`: atteso un testo o null, trovato 1"},
    {"lut a list",
     {{"lut", Json::array({"a"})}},
     "campo `lut`: atteso un testo o null, trovato una lista"},

    // Crop and Filters inside.
    {"crop without h",
     {{"crop", {{"x", 0}, {"y", 0}, {"w", 5}}}},
     "campo `crop`: missing field `h`"},
    {"crop x null",
     {{"crop", {{"x", nullptr}, {"y", 0}, {"w", 5}, {"h", 5}}}},
     "campo `crop`: campo `x`: atteso un numero, trovato null"},
    {"crop of three numbers",
     {{"crop", {1, 2, 3}}},
     "campo `crop`: lunghezza non valida: 3, atteso struct Crop with 4 elements"},
    {"crop of five numbers",
     {{"crop", {1, 2, 3, 4, 5}}},
     "campo `crop`: lunghezza non valida: 5, atteso fewer elements in array"},
    {"crop a text", {{"crop", "tutto"}}, "campo `crop`: atteso struct Crop, trovato un testo"},
    {"filters blur null",
     {{"filters", {{"blur", nullptr}}}},
     "campo `filters`: campo `blur`: atteso un numero, trovato null"},
    {"filters switch as a number",
     {{"filters", {{"sepia", 1}}}},
     "campo `filters`: campo `sepia`: atteso un booleano, trovato 1"},
    {"filters of eleven",
     {{"filters", {0, 0, 0, 0, 0, 0, false, false, false, 0, 0}}},
     "campo `filters`: lunghezza non valida: 11, atteso fewer elements in array"},
    {"filters a number", {{"filters", 3}}, "campo `filters`: atteso struct Filters, trovato 3"},

    // Keys are examined in byte order of their names, whatever order they were sent in.
    {"rotate before width",
     {{"width", "y"}, {"rotate", "x"}},
     "campo `rotate`: atteso un intero da 0 a 4294967295, trovato un testo"},
    {"filters before flipH",
     {{"flipH", 0}, {"filters", 0}},
     "campo `filters`: atteso struct Filters, trovato 0"},
    {"format before quality",
     {{"quality", -5}, {"Quality", 1}, {"format", 7}},
     "campo `format`: atteso un testo, trovato 7"},
    {"a wrong type before a missing field",
     {{"output", "DROP"}, {"width", -1}},
     "campo `width`: atteso un intero da 0 a 4294967295 o null, trovato -1"},
};

// The job of a case: the required fields added unless it sets or drops them ("DROP").
Json job_of(const Case& c, const std::string& input, const std::string& output) {
  // Non-object jobs get no required fields added, so refusals of the record itself are not masked
  // by them.
  if (!c.job.is_object()) return c.job;
  // The required fields are set first so that any case key can override them, for example
  // "format": null replacing "png".
  Json job = {{"input", input}, {"output", output}, {"format", "png"}};
  for (auto it = c.job.begin(); it != c.job.end(); ++it) {
    // The sentinel removes the key. For instance, {"output": "DROP"} leaves only `input` and
    // `format`, and the test expects "missing field `output`".
    if (it->is_string() && *it == "DROP") {
      job.erase(it.key());
    } else {
      // Overrides a required field or adds a new one, keeping every key the case gave, including
      // unknown ones.
      job[it.key()] = *it;
    }
  }
  return job;
}

TEST(ImageJobDecoding, EveryFieldAbsentNullAndWrong) {
  // `manca.png` is never created, so every job that decodes reaches the read of its source and
  // stops there.
  TestFolder folder;
  DriverClient driver;
  for (const Case& c : kCases) {
    const Json job = job_of(c, folder / "manca.png", folder / "uscita.png");
    // The same driver serves every case, so a refusal must not disturb the later calls.
    const std::string error = error_of(driver.call("image_process", {{"job", job}}));
    // An empty text marks a case the decoder accepts.
    if (c.text.empty()) {
      // Decoded: the job ran and failed on its source.
      EXPECT_TRUE(error.starts_with("Impossibile leggere ") && error.ends_with(" (os error 2)"))
          << c.name << ": " << error;
    } else {
      // Exact comparison: the field path, such as "campo `crop`: campo `x`: ", has to match as
      // well.
      EXPECT_EQ(error, kRefused + c.text) << c.name;
    }
  }
  // An absent `job` argument takes a different message, without the kRefused prefix.
  EXPECT_EQ(error_of(driver.call("image_process", Json::object())),
            "Il comando image_process manca dell'argomento `job`");
  // No case, accepted or refused, left any file in the folder.
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

// The values a job decodes to, absent fields taking their defaults.
TEST(ImageJobDecoding, ValuesAndDefaults) {
  // Calls the decoder directly, without the driver, so the decoded values can be read.
  auto minimal =
      commands::library::decode_image_job({{"input", "a"}, {"output", "b"}, {"format", "c"}});
  ASSERT_TRUE(minimal.ok());
  // An absent `quality` defaults to 85. Every optional field checked next is empty.
  EXPECT_EQ(minimal->quality, 85);
  EXPECT_FALSE(minimal->crop || minimal->resize_mode || minimal->width || minimal->height ||
               minimal->filters || minimal->lut);
  // An absent `rotate` is 0, and the three switches default to false.
  EXPECT_EQ(minimal->rotate, 0u);
  EXPECT_FALSE(minimal->flip_h || minimal->flip_v || minimal->strip_metadata);

  // Every field is set at once. `crop` uses the array form x, y, w, h, and `height` is an explicit
  // null.
  auto full = commands::library::decode_image_job(
      {{"input", "in"},
       {"output", "out"},
       {"format", "webp"},
       {"quality", 7},
       {"crop", {1.5, -2, 3, 4}},
       {"resizeMode", "exact"},
       {"width", 640},
       {"height", nullptr},
       {"rotate", 450},
       {"flipH", true},
       {"flipV", false},
       {"filters", {{"hue", 0.1}, {"vignette", 1e39}, {"sepia", true}, {"blur", 16777217}}},
       {"lut", "/t.cube"},
       {"stripMetadata", true}});
  // If decoding fails, the decoder's message is shown before the remaining checks stop.
  ASSERT_TRUE(full.ok()) << full.error().message();
  EXPECT_EQ(full->quality, 7);
  ASSERT_TRUE(full->crop);
  EXPECT_EQ(full->crop->x, 1.5);
  EXPECT_EQ(full->crop->y, -2);
  EXPECT_EQ(full->crop->h, 4);
  EXPECT_EQ(full->resize_mode, "exact");
  EXPECT_EQ(full->width, 640u);
  // An explicit null leaves the optional empty, just as an absent field does.
  EXPECT_FALSE(full->height);
  // 450 is kept as given; the decoder does not reduce it to a quarter turn.
  EXPECT_EQ(full->rotate, 450u);
  EXPECT_TRUE(full->flip_h);
  ASSERT_TRUE(full->filters);
  // Filter values are stored as float, so 0.1 equals 0.1f rather than the double 0.1.
  EXPECT_EQ(full->filters->hue, 0.1f);
  // 1e39 exceeds the largest float, about 3.4e38. It becomes infinity instead of being refused.
  EXPECT_TRUE(std::isinf(full->filters->vignette));
  // 16777217 is 2^24 + 1, which float cannot hold, so it rounds to 2^24.
  EXPECT_EQ(full->filters->blur, 16777216.0f);  // nearest float
  EXPECT_TRUE(full->filters->sepia);
  // A filter key absent from an object `filters` takes 0.
  EXPECT_EQ(full->filters->brightness, 0.0f);
  EXPECT_EQ(full->lut, "/t.cube");
  EXPECT_TRUE(full->strip_metadata);

  // The array form, 13 long, leaves stripMetadata false; Filters as an array fills in order.
  auto listed = commands::library::decode_image_job({"i",
                                                     "o",
                                                     "png",
                                                     90,
                                                     {0, 0, 2, 2},
                                                     "short",
                                                     100,
                                                     nullptr,
                                                     90,
                                                     false,
                                                     true,
                                                     {0.5, 1, 2},
                                                     nullptr});
  // The 13-element list omits the last field. Its `filters` list of three fills blur, sharpen and
  // brightness in that order.
  ASSERT_TRUE(listed.ok()) << listed.error().message();
  EXPECT_EQ(listed->quality, 90);
  EXPECT_EQ(listed->crop->w, 2);
  EXPECT_EQ(listed->resize_mode, "short");
  EXPECT_TRUE(listed->flip_v);
  EXPECT_EQ(listed->filters->blur, 0.5f);
  EXPECT_EQ(listed->filters->sharpen, 1.0f);
  EXPECT_EQ(listed->filters->brightness, 2.0f);
  // Contrast, the fourth filter slot, keeps 0 because the short list did not reach it.
  EXPECT_EQ(listed->filters->contrast, 0.0f);
  // The missing fourteenth element leaves `stripMetadata` at its default.
  EXPECT_FALSE(listed->strip_metadata);
}

}  // namespace
}  // namespace morfanto::test
