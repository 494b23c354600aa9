// The words on the stage's pause, game-over and result cards come from the game's text table, so they change with
// the language; on the result card each row's English is the word the scene shows before the table is read, so a
// label pointing at a neighbour's row shows up.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "content_files.h"

using namespace cadence;
using cadence::content_test::content_dir;

TEST(StageText, EveryWordOnTheStagesCardsIsARowOfTheTextTable) {
  nlohmann::json scene, table;
  std::string error;
  ASSERT_TRUE(read_json_file(content_dir / "scenes" / "Stage.json", scene, error)) << error;
  const auto table_file = content_dir / "resources" / "LocalizeText" / "LocalizeMonkey.json";
  ASSERT_TRUE(read_json_file(table_file, table, error)) << error;
  std::map<std::string, nlohmann::json> rows;
  for (const auto& r : table["Data"]) rows[r["ID"].get<std::string>()] = r;

  int words = 0;
  std::function<void(const nlohmann::json&, const std::string&, bool, bool)> walk =
      [&](const nlohmann::json& o, const std::string& path, bool card, bool result) {
    if (!o.is_object()) return;
    const std::string here = path + "/" + o.value("name", "");
    result = result || here == "/Canvas/Gameclear";
    card = card || result || here == "/Canvas/PausePanel" || here == "/Canvas/Gameover";
    std::string text;
    std::optional<std::string> localize;  // the row it shows
    for (const auto& c : o.value("components", nlohmann::json::array())) {
      if (!c.is_object()) continue;
      if (c.value("type", "") == "Text") text = c.value("text", "");
      if (c.value("type", "") == "TextLocalize") localize = c.value("_ID", "");
    }
    // Numbers, and the song's texts filled in at run time, are no words of ours.
    const bool word = std::any_of(text.begin(), text.end(), [](unsigned char ch) { return std::isalpha(ch); });
    if (card && word) {
      SCOPED_TRACE(here);
      ++words;
      ASSERT_TRUE(localize) << "\"" << text << "\" shows in English whatever the language";
      const std::string id = *localize;
      ASSERT_TRUE(rows.count(id)) << "no text row " << id;
      EXPECT_NE(rows[id]["Korean"], rows[id]["English"]) << "row " << id << " has no Korean yet";
      if (result) {
        EXPECT_EQ(rows[id]["English"], text);
      }
    }
    for (const auto& child : o.value("children", nlohmann::json::array())) walk(child, here, card, result);
  };
  for (const auto& o : scene["objects"]) walk(o, "", false, false);
  EXPECT_GE(words, 10);  // the pause card's title and buttons, game over's, and the result's labels
}
