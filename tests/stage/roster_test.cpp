// The whole roster in play: each of the nine characters runs a stage in a palette other than its first, with the
// stats of its own template, and no two characters play alike.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "engine/resources.h"
#include "player/user_data.h"
#include "stage/character_info.h"
#include "stage/player_control.h"
#include "stage/runner.h"
#include "test_engine.h"

using namespace cadence;
using namespace cadence::stage;
using cadence::testing::TestEngine;

namespace {

// The CharacterInfo block of a character's template.
nlohmann::json template_info(int character) {
  nlohmann::json j;
  std::string error;
  // Characters count from 0 but the template files count from 1, so character 0 reads Chara_1.json
  // and character 8 reads Chara_9.json.
  auto file = std::filesystem::path(CADENCE_CONTENT_DIR) / "resources" / "Characters" /
              ("Chara_" + std::to_string(character + 1) + ".json");
  EXPECT_TRUE(read_json_file(file, j, error)) << error;
  // The search goes one level deep: it looks at the direct children of the root object and returns
  // the first matching component.
  for (const auto& child : j["object"]["children"])
    if (child["name"] == "CharacterInfo")
      for (const auto& c : child["components"])
        if (c["type"] == "CharacterInfo") return c;
  // The failure is not fatal and a null json goes back, on which the callers' get<int>() or
  // get<float>() then throws, ending the test.
  ADD_FAILURE() << file << " has no CharacterInfo";
  return {};
}

TEST(Roster, EveryCharacterClearsAStageInANonDefaultPalette) {
  for (int character = 0; character < player::kCharacterCount; ++character) {
    // The remainder runs from 0 to 3, so the palette stays within 1 to 4 and is never the default
    // 0: character 3 gets palette 4, character 4 starts again at 1.
    const int palette = 1 + character % 4;
    SCOPED_TRACE(::testing::Message() << "character " << character << " palette " << palette);
    TestEngine e;
    RunOptions o;
    o.character = character;
    o.skin = palette;
    RunResult r = run_stage(*e, o);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.end, RunResult::End::Clear) << r.to_text();
    EXPECT_EQ(r.bad, "0");
    EXPECT_EQ(r.miss, "0");

    auto* info = e->find_object_of_type<CharacterInfo>(true);
    auto* control = e->find_object_of_type<PlayerControl>(true);
    ASSERT_TRUE(info && control);
    nlohmann::json expected = template_info(character);
    EXPECT_EQ(info->charanumber, expected["charanumber"].get<int>());
    EXPECT_FLOAT_EQ(info->AutoHitting, expected["AutoHitting"].get<float>());
    EXPECT_FLOAT_EQ(info->bonusJudge, expected["bonusJudge"].get<float>());
    ASSERT_EQ(control->Skin.size(), 5u);
    // Exactly one of the five palette objects may be active, so a palette left on beside the
    // chosen one fails too.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(control->Skin[k]->active_self(), k == palette) << k;
  }
}

TEST(Roster, NoTwoCharactersShareTheirStats) {
  // Equal triples collapse into one entry, so the size reaches the character count only when every
  // triple differs. Sharing one or two of the three values is allowed.
  std::set<std::tuple<float, float, float>> seen;
  for (int character = 0; character < player::kCharacterCount; ++character) {
    nlohmann::json c = template_info(character);
    seen.emplace(c["Life"].get<float>(), c["AutoHitting"].get<float>(), c["bonusJudge"].get<float>());
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(player::kCharacterCount));
}

}  // namespace
