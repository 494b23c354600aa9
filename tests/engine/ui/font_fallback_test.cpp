// Scripts, wide characters and their line breaks, and the font fallback chains.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/ui/font_fallback.h"
#include "engine/ui/text.h"
#include "test_engine.h"
#include "ui_helpers.h"

namespace cadence {
namespace {

// Script and width are separate questions. Kana and the ideographic full stop count as Han, and
// half-width ｶ is Han without being wide, so neither answer can be derived from the other.
TEST(Scripts, CharactersBelongToTheirWritingSystem) {
  struct Case {
    char32_t c;
    Script script;
    bool wide;
  };
  for (Case k : std::initializer_list<Case>{{U'a', Script::Latin, false}, {U'é', Script::Latin, false},
                                           {U'한', Script::Hangul, true}, {U'ㄱ', Script::Hangul, true},
                                           {U'漢', Script::Han, true}, {U'か', Script::Han, true},
                                           {U'カ', Script::Han, true}, {U'。', Script::Han, true},
                                           {U'ｶ', Script::Han, false}, {U'ไ', Script::Thai, false}}) {
    // Traced as a number, so a failure names the code point whatever the terminal can display.
    SCOPED_TRACE(static_cast<uint32_t>(k.c));
    EXPECT_EQ(script_of(k.c), k.script);
    EXPECT_EQ(is_wide(k.c), k.wide);
  }
}

TEST(Scripts, WideTextBreaksBetweenItsCharactersButNotInsideTags) {
  struct Case {
    std::string word;
    // Byte offsets into the UTF-8 text, not character counts. A Hangul or Han character takes 3
    // bytes, so "안녕" breaks at 3. In "<b>한</b>국" the tag takes 3, the character 3 and the closing
    // tag 4: the break is at 10, after the tag and not inside it.
    std::vector<size_t> breaks;
  };
  for (const Case& k : std::vector<Case>{{"abc", {}},
                                         {"안녕", {3}},
                                         {"ab한", {2}},
                                         {"한ab", {3}},
                                         {"<b>한</b>국", {10}},  // nothing before the first character
                                         {"<color=#ff0000>漢字</color>", {18}}}) {
    SCOPED_TRACE(k.word);
    // Filled by the call; a new vector for each case, so no breaks carry over from the one before.
    std::vector<size_t> got;
    wide_break_points(k.word, got);
    EXPECT_EQ(got, k.breaks);
  }
}

TEST(Scripts, LinesOfKoreanAndJapaneseWrapWithoutSpaces) {
  testing::TestEngine engine;
  GameObject& canvas = testing::make_canvas();
  Text& t = testing::make_box(canvas, "Box", {0, 0, 100, 100}).add_component<Text>();
  t.text = "오늘은정말좋은날이에요";  // 11 wide characters
  auto lines = t.lines(20, 100);      // 20 units each: five to a line
  // 100 / 20 gives five characters to a line, so eleven split into 5, 5 and 1. The text has no
  // spaces, so every break falls between two wide characters.
  EXPECT_EQ(lines, (std::vector<std::string>{"오늘은정말", "좋은날이에", "요"}));
  t.text = "Hello wonderful world";  // Latin words stay whole
  // On each line both searches must agree: the same position, or not found at all. A line ending
  // in "wonder" would find the shorter word only and fail.
  for (const auto& l : t.lines(20, 100)) EXPECT_EQ(l.find("wonder"), l.find("wonderful"));
  // A wide character counts a full em in widths and best fit.
  t.text = "한국";
  // Measured at the text's own font_size, not at the 20 passed to lines(): two characters of one
  // em each.
  EXPECT_FLOAT_EQ(t.preferred_width(), 2 * 1.0f * static_cast<float>(t.font_size));
}

// The chains only choose names. Whether a file exists is asked through a callback, so no real font
// is needed and a set of names plays the disk.
TEST(FontChains, EachScriptTakesTheFirstFileThatExists) {
  FontChains chains;
  std::string error;
  ASSERT_TRUE(chains.load(nlohmann::json::parse(R"({
    "Default": [{"covers": ["Latin"], "files": ["latin-a.ttf", "latin-b.ttf"]},
                {"covers": ["Hangul", "Han"], "files": ["cjk.ttc"]},
                {"covers": ["Thai"], "files": ["thai.ttf"]}],
    "Rounded": [{"covers": ["Latin"], "files": ["rounded.ttf"]}, {"covers": ["Hangul"], "files": ["rounded-kr.ttf"]}]
  })"), error)) << error;
  std::set<std::string> installed = {"latin-b.ttf", "cjk.ttc", "rounded.ttf"};
  auto exists = [&](const std::string& f) { return installed.count(f) > 0; };
  // latin-a.ttf comes first in the link but is not installed, so the next file of the same link is
  // taken.
  EXPECT_EQ(chains.file_for("Default", U'a', exists), "latin-b.ttf");
  EXPECT_EQ(chains.file_for("Default", U'漢', exists), "cjk.ttc");
  // Thai is covered, but its only file is missing. The result is an empty string, which callers
  // must expect; a font that does not cover the character is not offered instead.
  EXPECT_EQ(chains.file_for("Default", U'ไ', exists), "");
  EXPECT_EQ(chains.file_for("Rounded", U'a', exists), "rounded.ttf");
  EXPECT_EQ(chains.file_for("Rounded", U'한', exists), "");  // its own chain has no installed Korean font
  EXPECT_EQ(chains.file_for("Unknown", U'한', exists), "cjk.ttc");  // a font without a chain uses Default's

  // In turn: a list at the top, a chain that is no list, an unknown script, a link without files,
  // languages given as a string, and a language that is not one of the known names.
  for (const char* bad : {R"([])", R"({"A": {}})", R"({"A": [{"covers": ["Klingon"], "files": []}]})",
                          R"({"A": [{"covers": ["Latin"]}]})",
                          R"({"A": [{"covers": ["Han"], "languages": "Japanese", "files": []}]})",
                          R"({"A": [{"covers": ["Han"], "languages": ["Chinese"], "files": []}]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(chains.load(nlohmann::json::parse(bad), error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(chains.file_for("Default", U'a', exists), "latin-b.ttf");  // a failed load keeps what was there
}

// Chinese, Japanese and Korean draw many Han characters differently: a link may serve only some languages, and
// the others go on down the chain.
TEST(FontChains, HanCharactersTakeTheFaceOfTheirLanguage) {
  // Links are tried from the top. The last one names no languages and so serves everyone, which is
  // why it has to stand below those meant for a single language.
  FontChains chains;
  std::string error;
  ASSERT_TRUE(chains.load(nlohmann::json::parse(R"({
    "Default": [{"covers": ["Latin"], "files": ["latin.ttf"]},
                {"covers": ["Han"], "languages": ["ChineseSimplified"], "files": ["sc.otf"]},
                {"covers": ["Han"], "languages": ["ChineseTraditional"], "files": ["tc-missing.otf"]},
                {"covers": ["Han", "Hangul"], "languages": ["Korean"], "files": ["kr.otf"]},
                {"covers": ["Han"], "files": ["jp.otf"]}]
  })"), error)) << error;
  // tc-missing.otf is left out, so Traditional Chinese passes its own link, skips the Simplified
  // and Korean ones, and ends at jp.otf.
  std::set<std::string> installed = {"latin.ttf", "sc.otf", "kr.otf", "jp.otf"};
  auto exists = [&](const std::string& f) { return installed.count(f) > 0; };
  using L = formats::SystemLanguage;
  struct Case {
    L language;
    char32_t c;
    const char* file;
  };
  for (Case k : std::initializer_list<Case>{{L::ChineseSimplified, U'骨', "sc.otf"},
                                           {L::ChineseTraditional, U'骨', "jp.otf"},  // its own face is missing
                                           {L::Korean, U'骨', "kr.otf"},
                                           {L::Korean, U'한', "kr.otf"},
                                           {L::Japanese, U'骨', "jp.otf"},
                                           {L::Japanese, U'か', "jp.otf"},
                                           {L::English, U'骨', "jp.otf"},
                                           {L::Unknown, U'骨', "jp.otf"},
                                           {L::English, U'한', ""},  // the Hangul link serves Korean only
                                           {L::ChineseSimplified, U'a', "latin.ttf"}}) {
    SCOPED_TRACE(formats::language_name(k.language));
    // The language is the last argument and may be omitted, as the tests of chains without
    // language limits do.
    EXPECT_EQ(chains.file_for("Default", k.c, exists, k.language), k.file);
  }
}

TEST(FontChains, TheTextLanguageIsThePlayersChoiceElseTheDevices) {
  testing::TestEngine engine;
  // The region matters, not just the language: "zh_TW" must give Traditional Chinese.
  engine->app().set_system_locale("zh_TW");
  EXPECT_EQ(text_language(), formats::SystemLanguage::ChineseTraditional);
  engine->app().set_system_locale("ko_KR");  // a changed locale is read again
  EXPECT_EQ(text_language(), formats::SystemLanguage::Korean);
  // The player's choice wins over the locale, which is still Korean here. Resetting it brings
  // Korean back without the locale being set again.
  engine->app().chosen_language = formats::SystemLanguage::Thai;
  EXPECT_EQ(text_language(), formats::SystemLanguage::Thai);
  engine->app().chosen_language.reset();
  EXPECT_EQ(text_language(), formats::SystemLanguage::Korean);
}

// Checks the game's own fonts.json, so a change to that file can fail here with no change in code.
TEST(FontChains, TheGameChainCoversEveryScript) {
  std::ifstream in(std::string(CADENCE_CONTENT_DIR) + "/fonts.json");
  FontChains chains;
  std::string error;
  ASSERT_TRUE(chains.load(nlohmann::json::parse(in), error)) << error;
  // Every file is said to exist: this tests that the chain covers each script, not that the font
  // files are in place.
  for (char32_t c : {U'a', U'한', U'漢', U'か', U'ไ'})
    EXPECT_FALSE(chains.file_for("Default", c, [](const std::string&) { return true; }).empty());
  // Each of the three Han-writing languages has a link of its own before the Japanese one everyone else takes.
  auto any = [](const std::string&) { return true; };
  const std::string japanese = chains.file_for("Default", U'漢', any, formats::SystemLanguage::Japanese);
  // Starts with the Japanese face and adds three more. The set drops duplicates, so it reaches 4
  // only if all differ; a language that fell through to the Japanese link, or shared a face with
  // another, would leave 3 or fewer.
  std::set<std::string> faces = {japanese};
  for (auto language : {formats::SystemLanguage::ChineseSimplified, formats::SystemLanguage::ChineseTraditional,
                        formats::SystemLanguage::Korean})
    faces.insert(chains.file_for("Default", U'漢', any, language));
  EXPECT_EQ(faces.size(), 4u);
  EXPECT_EQ(chains.file_for("Default", U'漢', any, formats::SystemLanguage::English), japanese);
}

}  // namespace
}  // namespace cadence
