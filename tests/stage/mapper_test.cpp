// The mapping character and its chart: presses drop markers and toggle the actions with no cooldown, a pause
// does not stop the markers, nothing hurts; a chart played along with a level's own notes gives that level back.
#include <gtest/gtest.h>

#include "formats/atomic_file.h"
#include "stage/obstacles.h"
#include "stage/level_description.h"
#include "stage/level_player.h"
#include "stage/player_mapper.h"
#include "stage_fixture.h"

using namespace cadence;
using namespace cadence::stage;
using namespace cadence::player;

namespace {

struct Mapping {
  Mapping() {
    e->create_object("CharaMgr").add_component<CharaMgr>().ChooseStage = 0;
    UserDataManager::Instance().User().CurrentCharacter = Character::Chara_1;
    EXPECT_TRUE(e->scenes().load("Mapping"));
    e.run(2);
  }
  PlayerMapper& mapper() { return *e->find_object_of_type<PlayerMapper>(); }
  int markers(std::string_view name) {
    int n = 0;
    GameObject* level = e->find("LevelMaker");
    for (size_t i = 0; level && i < level->child_count(); ++i) n += level->child(i)->name == name;
    return n;
  }
  std::string state_name() {
    auto* a = e->find_object_of_type<PlayerMapper>()->game_object().get_component_in_children<Animator>();
    return a ? a->current_state().name : "";
  }
  void tap(Key k) {
    e->input().press(k);
    e->input().release(k);
  }
  cadence::testing::TestEngine e;
};

bool e_ok(Mapping& m);

TEST(PlayerMapper, PressesToggleAndDropMarkersEvenDuringThePause) {
  Mapping m;
  ASSERT_TRUE(e_ok(m));
  std::vector<std::string> states;
  for (int i = 0; i < 3; ++i) {
    m.tap(Key::C);
    m.e.run(1);
    states.push_back(m.state_name());
    m.e.run(19);
  }
  EXPECT_EQ(states, (std::vector<std::string>{"attack1", "attack2", "attack1"}));
  EXPECT_EQ(m.markers("NoteAttack"), 3);
  EXPECT_EQ(m.mapper().t_note->name, "NoteAttack");

  Judgement::instance->anistop = true;  // the stage pause is up
  m.tap(Key::Z);
  m.e.run(1);
  EXPECT_EQ(m.markers("NoteDodge"), 1);
  m.tap(Key::X);
  m.e.run(1);
  EXPECT_EQ(m.markers("NoteJump"), 1);
  EXPECT_FALSE(m.mapper().canJumping);
}

bool e_ok(Mapping& m) { return m.e->find_object_of_type<PlayerMapper>() && m.e->find("LevelMaker"); }

TEST(PlayerMapper, TappingAlongWithALevelChartsItsNotesAndNothingHurts) {
  Mapping m;
  ASSERT_TRUE(e_ok(m));
  const float life = m.e->find_object_of_type<CharacterInfo>()->Life;
  // A designer tapping exactly on time: C or Z in the frame an enemy or trap reaches the on-time line.
  GameObject* level = m.e->find("LevelMaker");
  ASSERT_TRUE(level);
  const auto* scroller = level->get_component<Levelplayer>();
  for (int frame = 0; frame < 60 * 24; ++frame) {
    const float step = scroller->start_ ? 0.15f * scroller->BPM / 60 : 0;
    for (size_t i = 0; i < level->child_count(); ++i) {
      GameObject& o = *level->child(i);
      const float next = o.transform().position().x - step;
      if (std::abs(next - -4.3f) > step / 2 || step == 0) continue;
      if (o.get_component<enemydie>()) m.tap(Key::C);
      if (o.get_component<dodgedie>()) m.tap(Key::Z);
    }
    m.e.run(1);
  }
  EXPECT_EQ(m.e->find_object_of_type<CharacterInfo>()->Life, life);
  EXPECT_EQ(Judgement::instance->misscount, -1);  // walls run into, obstacles met: no miss

  auto* chart = m.e->find_object_of_type<MapChart>();
  ASSERT_TRUE(chart);
  auto text = read_file(chart->file());
  ASSERT_TRUE(text) << chart->file();
  LevelDescription charted = parse_level(*text, "chart");  // what `cadence levels build` reads
  EXPECT_EQ(charted.name, "Mapped");
  EXPECT_NO_THROW(build_level_template(charted));
  auto original = parse_level(*read_file(std::filesystem::path(CADENCE_CONTENT_DIR) / "levels/stage0.level"), "0");

  // Attacks and dodges pressed on time land in the slots of the notes they answered.
  auto notes = [](const LevelDescription& l, int until) {
    std::vector<std::pair<int, char>> out;
    for (const LevelEntry& x : l.entries)
      if ((x.kind == 'E' || x.kind == 'T' || x.kind == 'M') && x.slot <= until) out.push_back({x.slot, x.kind});
    return out;
  };
  const int until = charted.entries.back().slot - 8;  // the notes well inside the charted stretch
  ASSERT_GT(until, 40);
  EXPECT_EQ(notes(charted, until), notes(original, until));
}

}  // namespace
