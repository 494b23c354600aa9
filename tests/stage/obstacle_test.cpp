// Obstacles meeting the player in a real stage scene, probed frame by frame: an unjudged one strikes (its reaction
// plays, the hurt lands at the end of the contact frame and its sound plays then), a judged or cleared one passes
// harmless and silent.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/animation/animator.h"
#include "engine/audio/audio_system.h"
#include "stage/obstacles.h"
#include "stage_fixture.h"

using namespace cadence;
using namespace cadence::stage;
using cadence::stage::testing::StageFixture;

namespace {

struct ObstacleCase {
  const char* template_name;
  const char* hit_log;   // the player's line when the obstacle's box hurts it
  const char* struck;    // the obstacle's animation when it reaches the player unjudged
  const char* cue;       // the sound of that moment: a miss for a note let through, a blow for a wall run into
};

const ObstacleCase kCases[] = {
    {"Stage/Enemy", "HitbyEnemy", "enemyattack", "Miss"},
    {"Stage/Trap", "YOUTRAPED", "dodgeattack", "Miss"},
    {"Stage/Wall", "HitTheWall", "walldie", "Hit"},
};

// Counts the starts of the stage's hurt cues, frame by frame (a start is a new play serial while playing).
struct CueEar {
  explicit CueEar(Engine& e) : board(e.audio().board()) {}
  void listen() {
    for (auto& [name, heard] : plays) {
      AudioSource* s = board.cue_source(name);
      const uint32_t serial = s ? s->play_serial() : 0;
      if (serial != serials[name] && s->is_playing()) ++heard;
      serials[name] = serial;
    }
  }
  SoundBoard& board;
  std::map<std::string, int> plays{{"Hit", 0}, {"Miss", 0}};
  std::map<std::string, uint32_t> serials{{"Hit", 0}, {"Miss", 0}};
};

// A stage with nobody at the keys, the character settled on its run line and one obstacle `ahead` units in front
// of it, scrolling in with the level.
struct Meeting {
  explicit Meeting(const ObstacleCase& c, int settle_frames = 30, float ahead = 2.5f) {
    s.run(settle_frames);
    s.info().AutoHitting = 0;  // every contact costs a life
    s.info().Life = 10;
    auto prefab = s.e->resources().load<Template>(c.template_name);
    if (!prefab) throw std::runtime_error("no obstacle template");
    Vec3 at = s.player().transform().position();
    obstacle = s.e->instantiate(*prefab, {at.x + ahead, 0, 0}, Quat{}, s.e->find("LevelMaker"));
    animator = obstacle->get_component<Animator>();
  }

  // Steps until the obstacle is well past the player, noting whether it ever showed `state`.
  bool passes_showing(const char* state, int frames = 60) {
    bool seen = false;
    for (int f = 0; f < frames; ++f) {
      s.run(1);
      seen = seen || animator->current_state().is_name(state);
    }
    return seen;
  }

  StageFixture s;
  Ref<GameObject> obstacle;
  Animator* animator = nullptr;
};

}  // namespace

TEST(Obstacles, UnjudgedOneStrikesAndItsHurtLandsAtTheEndOfTheContactFrame) {
  for (const ObstacleCase& c : kCases) {
    // Six starting frames put the contact at every phase of the 50 Hz physics step against the 60 Hz frames,
    // including frames that have no physics step at all.
    for (int phase = 0; phase < 6; ++phase) {
      SCOPED_TRACE(std::string(c.template_name) + " phase " + std::to_string(phase));
      Meeting m(c, 30 + phase);
      auto& info = m.s.info();
      bool struck = false;
      int hurt_frame = -1, log_frame = -1, cue_frame = -1;
      CueEar ear(*m.s.e);
      for (int f = 0; f < 60; ++f) {
        float life = info.Life;
        m.s.run(1);
        ear.listen();
        if (ear.plays[c.cue] > 0 && cue_frame < 0) cue_frame = f;
        if (info.Life < life && hurt_frame < 0) hurt_frame = f;
        if (m.s.e.log().count(c.hit_log) > 0 && log_frame < 0) log_frame = f;
        struck = struck || m.animator->current_state().is_name(c.struck);
      }
      ASSERT_GE(log_frame, 0) << "the obstacle never reached the player";
      EXPECT_EQ(hurt_frame, log_frame);  // the same frame's end, not the next one
      EXPECT_EQ(cue_frame, hurt_frame) << "the " << c.cue << " sound is not heard with the hurt";
      EXPECT_EQ(ear.plays["Hit"] + ear.plays["Miss"], 1) << "one sound for one hurt";
      EXPECT_EQ(info.Life, 9);
      EXPECT_EQ(m.s.state().misscount, 0);
      EXPECT_TRUE(struck) << "no " << c.struck;
      auto* box = m.obstacle->find_child("Collider")->get_component<Collider>();
      EXPECT_FALSE(box->enabled());  // harmless after striking once
      if (auto* trap = m.obstacle->get_component<dodgedie>()) {
        EXPECT_TRUE(trap->Bomb->active_self());
      }
    }
  }
}

TEST(Obstacles, JudgedOnePassesThePlayerHarmlessAndSilent) {
  for (const ObstacleCase& c : kCases) {
    SCOPED_TRACE(c.template_name);
    Meeting m(c, 30, 6.f);  // far enough to enter the hit window before the Cool band
    auto* attack = m.s.e->find_object_of_type<Attack>();
    auto* enemy = m.obstacle->get_component<enemydie>();
    auto* trap = m.obstacle->get_component<dodgedie>();
    auto* wall = m.obstacle->get_component<Walldie>();
    // Into the hit window, then judged as an action (or, for a wall, cleared by the jump box) would.
    for (int f = 0; f < 30 && m.obstacle->transform().position().x > -4.3f; ++f) m.s.run(1);
    if (enemy) {
      ASSERT_EQ(attack->enemyNoteList.size(), 1u);
      attack->CheckTiming();
    } else if (trap) {
      ASSERT_EQ(attack->dodgeNoteList.size(), 1u);
      attack->DheckTiming();
    } else {
      ASSERT_TRUE(wall);
      wall->on_trigger_enter(*m.s.player().game_object().find_child("Jumpbox")->get_component<Collider>());
    }
    float life = m.s.info().Life;
    CueEar ear(*m.s.e);
    ear.listen();
    EXPECT_FALSE(m.passes_showing(c.struck));
    ear.listen();
    EXPECT_EQ(ear.plays["Hit"] + ear.plays["Miss"], 0) << "a hurt sound for a judged obstacle";
    EXPECT_EQ(m.s.info().Life, life);
    EXPECT_EQ(m.s.state().misscount, -1);
    EXPECT_EQ(m.s.e.log().count(c.hit_log), 0);
    if (trap) {
      EXPECT_FALSE(trap->Bomb->active_self());
    }
  }
}
