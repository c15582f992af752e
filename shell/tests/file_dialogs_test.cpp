/*
 * Tests the dialog helpers. filter_patterns turns extensions into glob patterns.
 * open_options_from_json and save_options_from_json read the page's options object: they fill
 * defaults for absent or null fields and throw std::invalid_argument for fields of the wrong type.
 */
#include "file_dialogs.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morfanto::shell {
namespace {

using Patterns = std::vector<std::string>;

// Each extension gives a lower-case and an upper-case pattern, plus the given spelling only when
// it differs from both: "png" gives two patterns and "Mkv" gives three. "*" stays a bare "*", a
// dotted suffix is cased as a whole, and no extensions give no patterns.
TEST(FilterPatterns, GivesEachExtensionInLowerUpperAndGivenCase) {
  const struct {
    Patterns extensions;
    Patterns patterns;
  } cases[] = {
      {{"png"}, {"*.png", "*.PNG"}},
      {{"MP4"}, {"*.mp4", "*.MP4"}},
      {{"Mkv"}, {"*.mkv", "*.MKV", "*.Mkv"}},
      {{"jpg", "jpeg"}, {"*.jpg", "*.JPG", "*.jpeg", "*.JPEG"}},
      {{"*"}, {"*"}},
      {{"tar.gz"}, {"*.tar.gz", "*.TAR.GZ"}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(filter_patterns(c.extensions), c.patterns);
}

// Case mapping leaves these letters unchanged, so the lower, upper and given spellings are the
// same and a single pattern remains.
TEST(FilterPatterns, LeavesNonAsciiLettersAsGiven) {
  EXPECT_EQ(filter_patterns({"ñé"}), (Patterns{"*.ñé"}));
}

// A key missing from the object, here title, reads as nullopt. An empty extensions list is kept as
// a filter with no extensions.
TEST(OpenDialogOptions, ReadsThePagesOptions) {
  const OpenDialogOptions options = open_options_from_json(Json::parse(R"({
    "multiple": true, "directory": false, "defaultPath": "/tmp",
    "filters": [{"name": "Audio e video", "extensions": ["mp4", "wav"]}, {"name": "Tutti", "extensions": []}]
  })"));
  EXPECT_TRUE(options.multiple);
  EXPECT_FALSE(options.directory);
  EXPECT_EQ(options.default_path, "/tmp");
  EXPECT_EQ(options.title, std::nullopt);
  ASSERT_EQ(options.filters.size(), 2u);
  EXPECT_EQ(options.filters[0].name, "Audio e video");
  EXPECT_EQ(options.filters[0].extensions, (Patterns{"mp4", "wav"}));
  EXPECT_TRUE(options.filters[1].extensions.empty());
}

// A null document, an empty object and explicit nulls all read the same way.
TEST(OpenDialogOptions, AbsentOrNullFieldsTakeDefaults) {
  for (const char* text :
       {"{}", "null", R"({"multiple": null, "filters": null, "defaultPath": null})"}) {
    const OpenDialogOptions options = open_options_from_json(Json::parse(text));
    EXPECT_FALSE(options.multiple) << text;
    EXPECT_FALSE(options.directory) << text;
    EXPECT_TRUE(options.filters.empty()) << text;
    EXPECT_FALSE(options.default_path) << text;
  }
}

// Each text must throw: a document that is not an object, a field of the wrong type, a non-string
// extension, or a filter that lacks its name or its extensions.
TEST(DialogOptions, RejectsMalformedFields) {
  for (const char* text :
       {R"([])", R"({"multiple": "yes"})", R"({"directory": 1})", R"({"defaultPath": 3})",
        R"({"filters": {}})", R"({"filters": [{"name": "x"}]})",
        R"({"filters": [{"name": "x", "extensions": [1]}]})",
        R"({"filters": [{"extensions": ["png"]}]})"}) {
    EXPECT_THROW(open_options_from_json(Json::parse(text)), std::invalid_argument) << text;
  }
  // The save reader applies the same type check to defaultPath.
  EXPECT_THROW(save_options_from_json(Json::parse(R"({"defaultPath": false})")),
               std::invalid_argument);
}

TEST(SaveDialogOptions, ReadsDefaultPathAndFilters) {
  const SaveDialogOptions options = save_options_from_json(Json::parse(
      R"({"defaultPath": "/tmp/città/uscita.cube", "filters": [{"name": "LUT", "extensions": ["cube"]}]})"));
  EXPECT_EQ(options.default_path, "/tmp/città/uscita.cube");
  ASSERT_EQ(options.filters.size(), 1u);
  EXPECT_EQ(options.filters[0].extensions, (Patterns{"cube"}));
}

}  // namespace
}  // namespace morfanto::shell
