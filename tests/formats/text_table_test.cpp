// The game's text table: parsing the resource, the device language from a locale, and lookups
// with the English fallback for languages without a column.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/format_error.h"
#include "formats/text_table.h"

namespace cadence::formats {
namespace {

// Parses small JSON tables into rows, builds a lookup table from them and asks it for texts in the
// language a locale names. The lookup takes the language by reference and may change it to
// English, so the cases check that variable as well as the text. A broken resource throws, while a
// single bad row is reported through a callback and left out. This table serves two tests: the
// repeated "12", the null and missing cells and the empty German cell each carry a case.
constexpr const char* table_json = R"({"Data":[
  {"ID":"12","Korean":"열둘","English":"twelve","Thai":"สิบสอง","German":""},
  {"ID":"305","English":"three-o-five","Japanese":null},
  {"ID":"12","English":"twelve again","Thai":"สิบสองอีกครั้ง"}
]})";

TEST(TextTable, ParsesRowsAndReportsRepeatedIdentifiers) {
  const Text_Json json = parse_text_json(table_json, "table");
  // The parser keeps both rows with the identifier "12"; they are merged only when from_rows
  // builds the table.
  ASSERT_EQ(json.Data.size(), 3u);
  EXPECT_EQ(json.Data[0].Korean, "열둘");
  EXPECT_EQ(json.Data[1].Japanese, "");  // null reads as empty
  EXPECT_EQ(json.Data[1].Korean, "");    // missing reads as empty

  std::vector<std::string> same;
  // The callback gets a string_view, so the identifier is copied into a string to outlast the
  // call.
  const TextTable table = TextTable::from_rows(json.Data, [&](std::string_view id) { same.emplace_back(id); });
  EXPECT_THAT(same, ::testing::ElementsAre("12"));
  EXPECT_EQ(table.size(), 2u);
  // A named variable, because get_value may write to it.
  SystemLanguage english = SystemLanguage::English;
  // The last row with an identifier wins, and it replaces the whole row: the "12" above it also
  // had Korean text.
  EXPECT_EQ(table.get_value("12", english), "twelve again");
}

TEST(TextTable, LookupFollowsTheDeviceLanguageWithEnglishForTheRest) {
  const TextTable table = TextTable::from_rows(parse_text_json(table_json, "table").Data);
  struct Case {
    std::string locale;
    std::string id;
    std::string text;
    SystemLanguage language_after;
  };
  // The fallback depends on the language, not on the cell. Dutch has no column, so it becomes
  // English and the variable says so afterwards. German has one, so its empty cell is returned as
  // it is and the variable stays German. For "404" there is no row at all: the text is empty and
  // even an unknown language is left alone.
  const std::vector<Case> cases = {
      {"th_TH.UTF-8", "12", "สิบสองอีกครั้ง", SystemLanguage::Thai},
      {"nl_NL.UTF-8", "12", "twelve again", SystemLanguage::English},  // no Dutch column
      {"C", "305", "three-o-five", SystemLanguage::English},
      {"de_DE", "12", "", SystemLanguage::German},                      // empty cell: no fallback
      {"ja_JP", "305", "", SystemLanguage::Japanese},
      {"nl_NL", "404", "", SystemLanguage::Unknown},                    // no row: language untouched
  };
  for (const Case& c : cases) {
    // Made anew for each case, since the lookup before may have changed it.
    SystemLanguage language = language_from_locale(c.locale);
    EXPECT_EQ(table.get_value(c.id, language), c.text) << c.locale << " " << c.id;
    EXPECT_EQ(language, c.language_after) << c.locale << " " << c.id;
  }
}

TEST(TextTable, LocalesMapToTheFifteenLanguages) {
  // Letter case, encoding and an "@" modifier make no difference, and either "_" or "-" may follow
  // the language. Chinese needs more than its two letters: TW, HK and Hant give the traditional
  // script, CN, SG and a bare "zh" the simplified one. "in" is the older code for Indonesian.
  const std::vector<std::pair<std::string, SystemLanguage>> cases = {
      {"ko_KR.UTF-8", SystemLanguage::Korean},
      {"en", SystemLanguage::English},
      {"EN_us", SystemLanguage::English},
      {"ja_JP.eucJP", SystemLanguage::Japanese},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_SG", SystemLanguage::ChineseSimplified},
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh-Hant-TW", SystemLanguage::ChineseTraditional},
      {"zh", SystemLanguage::ChineseSimplified},
      {"de_AT@euro", SystemLanguage::German},
      {"es_MX", SystemLanguage::Spanish},
      {"fr_CA", SystemLanguage::French},
      {"vi_VN", SystemLanguage::Vietnamese},
      {"th_TH", SystemLanguage::Thai},
      {"ru_RU", SystemLanguage::Russian},
      {"it_IT", SystemLanguage::Italian},
      {"pt_BR", SystemLanguage::Portuguese},
      {"tr_TR", SystemLanguage::Turkish},
      {"id_ID", SystemLanguage::Indonesian},
      {"in_ID", SystemLanguage::Indonesian},
      {"nl_NL", SystemLanguage::Unknown},
      {"POSIX", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
  };
  for (const auto& [locale, language] : cases) EXPECT_EQ(language_from_locale(locale), language) << locale;
  // Goes from index to language to name and back, so two languages that share a name would fail.
  // The dereference needs a value for each index from 0 to 14; the lines below show that 15 and -1
  // give none.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(language_from_name(language_name(*language_from_index(i))), language_from_index(i));
  EXPECT_FALSE(language_from_index(15));
  EXPECT_FALSE(language_from_index(-1));
}

TEST(TextTable, MalformedResourcesAreErrors) {
  // Nothing at all, a list where an object belongs, Data of the wrong type, a text that breaks
  // off, and a number too large for a double.
  for (const char* bad : {"", "[]", "{\"Data\":{}}", "{\"Data\":[{\"ID\":\"1\"", "{\"Data\":1e400}"}) {
    EXPECT_THROW(parse_text_json(bad, "table"), FormatError) << bad;
  }
  // A missing Data is no error, unlike one of the wrong type; it reads as a table without rows.
  EXPECT_TRUE(parse_text_json("{}", "table").Data.empty());
}

// One bad row between two good ones: only that row is left out, and the reason names it.
TEST(TextTable, ARowWithACellOfTheWrongKindIsLeftOutAlone) {
  // The row is raw JSON, so a case can also be something that is not an object, like the bare 1.
  struct Case {
    const char* row;
    const char* why;
  };
  const Case cases[] = {
      {R"({"ID":305,"English":"three-o-five"})", "table: Data[1].ID must be a string, not number; the row is left out"},
      {R"({"ID":"2","Korean":["x"]})", "table: Data[1].Korean must be a string, not array; the row is left out"},
      {R"({"ID":"2","Indonesian":true})", "table: Data[1].Indonesian must be a string, not boolean; the row is left out"},
      {"1", "table: Data[1] must be an object; the row is left out"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> skipped;
    const Text_Json json = parse_text_json(
        std::string(R"({"Data":[{"ID":"1","English":"one"},)") + c.row + R"(,{"ID":"3","English":"three"}]})", "table",
        [&](const std::string& why) { skipped.push_back(why); });
    EXPECT_THAT(skipped, ::testing::ElementsAre(c.why)) << c.row;
    // The number in the message counts rows in the source. After the skip the good row from
    // position 2 sits at Data[1], so that index must not be used on the parsed rows.
    ASSERT_EQ(json.Data.size(), 2u) << c.row;
    EXPECT_EQ(json.Data[0].English, "one");
    EXPECT_EQ(json.Data[1].English, "three");
  }
}

// The shipped table: it parses, its identifiers are unique and every row has every language.
TEST(TextTable, ShippedTableIsComplete) {
  std::ifstream in(std::string(CADENCE_CONTENT_DIR) + "/resources/LocalizeText/LocalizeMonkey.json");
  // Stops here if the file is missing, so that the failure does not show up as a parse error on
  // empty text.
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  const Text_Json json = parse_text_json(text.str(), "LocalizeMonkey");
  ASSERT_FALSE(json.Data.empty());
  std::set<std::string> ids;
  for (const TextModel& row : json.Data) {
    // insert gives false in second when the identifier is already in the set.
    EXPECT_TRUE(ids.insert(row.ID).second) << "repeated " << row.ID;
    for (int i = 0; i < 15; ++i) {
      const auto language = *language_from_index(i);
      // text() has to give something to dereference for all fifteen languages, so a new language
      // needs its column before the loop may count it.
      EXPECT_FALSE(row.text(language)->empty()) << row.ID << " " << language_name(language);
    }
    // Equal Korean and English fails the test, so a text meant to read the same in both cannot go
    // into the table without changing this rule.
    EXPECT_NE(row.Korean, row.English) << row.ID;
  }
}

}  // namespace
}  // namespace cadence::formats
