// Leaderboard and catalog pages as the client reads them: a page or row of another shape is left out, never
// thrown at the frame that receives it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "online/server_data.h"

namespace cadence::testing {
namespace {

using namespace cadence::online;
using nlohmann::json;

TEST(Pages, RowsOfTheWrongShapeAreLeftOutAndTheRestKept) {
  const json page = json::parse(R"({"leaderboard": [
      {"position": 0, "player_id": "a", "display_name": "A", "value": 8100},
      7,
      {"position": "1", "player_id": "b", "value": 10},
      {"position": 2, "player_id": "c", "value": 1e300},
      {"position": 3, "player_id": "d", "value": 4294967296},
      {"position": 4, "player_id": "e", "value": -5},
      {"player_id": "f"}]})");
  const auto rows = parse_leaderboard(page);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].PlayerId, "a");
  EXPECT_EQ(rows[0].StatValue, 8100);
  EXPECT_EQ(rows[1].PlayerId, "e");
  EXPECT_EQ(rows[1].Position, 4);
  EXPECT_EQ(rows[1].StatValue, -5);
  EXPECT_EQ(rows[2].PlayerId, "f");  // missing numbers read as 0, as before
  EXPECT_EQ(rows[2].Position, 0);
}

TEST(Pages, AnAnswerOfAnotherShapeGivesNoRows) {
  for (const char* text : {"2", "[]", "null", R"("leaderboard")", R"({"leaderboard": {"position": 1}})",
                           R"({"catalog": "x", "leaderboard": 3})", R"({"catalog": [1, [], null]})"}) {
    SCOPED_TRACE(text);
    const json answer = json::parse(text);
    EXPECT_TRUE(parse_leaderboard(answer).empty());
    EXPECT_TRUE(parse_catalog(answer).empty());
  }
}

TEST(Pages, CatalogItemsKeepTheirTexts) {
  const auto items = parse_catalog(json::parse(R"({"catalog": [{"ItemId": "Chara02", "DisplayName": "Two",
      "ItemClass": "Character", "Extra": 1}, "junk"]})"));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].ItemId, "Chara02");
  EXPECT_EQ(items[0].ItemClass, "Character");
  EXPECT_EQ(items[0].Raw["Extra"], 1);
}

}  // namespace
}  // namespace cadence::testing
