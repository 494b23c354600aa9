// The engine demo's scene, played: each beat ticks the metronome's sound, lifts the marker and lights one more lamp,
// and the marker is back on the floor before the next beat.
#include <gtest/gtest.h>

#include "app/game_types.h"
#include "engine/audio/audio_source.h"
#include "engine/render/sprite_renderer.h"
#include "test_engine.h"

namespace cadence::testing {
namespace {

TEST(DemoScene, EachBeatTicksLiftsTheMarkerAndLightsALamp) {
  app::register_game_types();
  TestEngine e;
  ASSERT_TRUE(e->scenes().load("Demo"));
  e.run(2);  // loaded, then started
  GameObject* marker = e->find("Marker");
  GameObject* metronome = e->find("Metronome");
  ASSERT_TRUE(marker && metronome);
  AudioSource* tick = metronome->get_component<AudioSource>();
  ASSERT_TRUE(tick && tick->clip()) << "the metronome has no tick to play";
  auto lit = [&] {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
      GameObject* lamp = e->find("Lamps/Lamp" + std::to_string(i));
      n += lamp && lamp->get_component<SpriteRenderer>()->color.g > 0.8f;  // lit lemon, unlit slate
    }
    return n;
  };
  // 120 beats a minute: a beat every 30 frames. Between beats the tick has rung out and the marker rests.
  int last_beat = -1;
  for (int beat = 1; beat <= 3; ++beat) {
    SCOPED_TRACE(beat);
    int frame = 0;
    for (; frame < 40 && !tick->is_playing(); ++frame) {
      EXPECT_EQ(lit(), beat - 1);
      e.run(1);
    }
    ASSERT_TRUE(tick->is_playing()) << "no tick";
    if (last_beat >= 0) {
      EXPECT_EQ(frame, 30 - 20);  // counted from 20 frames after the last beat
    }
    last_beat = frame;
    EXPECT_GT(marker->transform().local_position().y, 1.0f);
    EXPECT_EQ(lit(), beat);
    e.run(20);
    EXPECT_FALSE(tick->is_playing());
    EXPECT_NEAR(marker->transform().local_position().y, 0, 1e-4);
  }
}

}  // namespace
}  // namespace cadence::testing
