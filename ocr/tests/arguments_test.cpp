/*
 * Table-driven tests of parse_arguments and tesseract_languages. An image path is required. The
 * optional second argument is split on commas, with empty parts dropped and spaces kept, and any
 * later arguments are ignored. Without a second argument the default is it-IT and en-US. Tags map
 * to Tesseract codes by their primary subtag, whatever its case, with duplicates merged, unknown
 * tags dropped, and eng when nothing is left.
 */
#include "arguments.hpp"

#include <gtest/gtest.h>

#include "languages.hpp"

namespace morfanto::ocr {
namespace {

using Texts = std::vector<std::string>;

TEST(ParseArguments, NeedsTheImagePath) { EXPECT_FALSE(parse_arguments({}).has_value()); }

struct LanguageCase {
  Texts arguments;
  Texts languages;
};

// The brackets make empty strings and leading blanks visible in a failing case's name.
std::string joined(const Texts& texts) {
  std::string result;
  for (const std::string& text : texts) result += "[" + text + "]";
  return result;
}

// gtest calls this to name a failing parameter, showing the case's arguments.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << joined(c.arguments); }

class ParseLanguages : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ParseLanguages, SplitsTheSecondArgument) {
  const auto request = parse_arguments(GetParam().arguments);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->image_path, GetParam().arguments.front());
  EXPECT_EQ(request->languages, GetParam().languages);
}

// An explicit empty argument, or one of only commas, yields no languages rather than the default;
// the first argument is never split, as "a,b.png" shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLanguages,
    ::testing::Values(LanguageCase{{"scan.png"}, {"it-IT", "en-US"}},
                      LanguageCase{{"scan.png", "fr-FR"}, {"fr-FR"}},
                      LanguageCase{{"scan.png", "de-DE,en-GB"}, {"de-DE", "en-GB"}},
                      LanguageCase{{"scan.png", "it-IT,,en-US,"}, {"it-IT", "en-US"}},
                      LanguageCase{{"scan.png", ""}, {}}, LanguageCase{{"scan.png", ",,,"}, {}},
                      LanguageCase{{"scan.png", " it-IT, en-US"}, {" it-IT", " en-US"}},
                      LanguageCase{{"scan.png", "es-ES", "ignored", "too"}, {"es-ES"}},
                      LanguageCase{{"a,b.png"}, {"it-IT", "en-US"}}));

struct CodeCase {
  Texts tags;
  std::string codes;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << joined(c.tags); }

class TesseractLanguages : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TesseractLanguages, MapsPrimarySubtags) {
  EXPECT_EQ(tesseract_languages(GetParam().tags), GetParam().codes);
}

// Regional variants of one language collapse to one code in first-seen order; ja-JP and zh-Hans
// have no mapping here, and a leading blank or a full name also fails to match.
INSTANTIATE_TEST_SUITE_P(
    Cases, TesseractLanguages,
    ::testing::Values(CodeCase{{"it-IT", "en-US"}, "ita+eng"},
                      CodeCase{{"en-US", "it-IT"}, "eng+ita"},
                      CodeCase{{"fr-FR", "de-DE", "es-ES", "pt-BR"}, "fra+deu+spa+por"},
                      CodeCase{{"it", "en"}, "ita+eng"}, CodeCase{{"EN-gb"}, "eng"},
                      CodeCase{{"en-US", "en-GB", "it-IT", "it-CH"}, "eng+ita"},
                      CodeCase{{"ja-JP", "de-AT"}, "deu"}, CodeCase{{"zh-Hans", "xx"}, "eng"},
                      CodeCase{{" it-IT"}, "eng"}, CodeCase{{"italian"}, "eng"},
                      CodeCase{{}, "eng"}));

}  // namespace
}  // namespace morfanto::ocr
