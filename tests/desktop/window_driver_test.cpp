// The real-time driver in a window: given the same frame times and the same events at the same moments, a run
// comes out the same; without vsync it waits out the rest of each frame at the target rate.
#include <SDL.h>

#include "desktop/window_driver.h"
#include "desktop_fixture.h"
#include "stage/player_control.h"
#include "stage/state/judgement.h"

using namespace cadence;
using namespace cadence::testing;

namespace {

struct Outcome {
  int score = 0, combo = 0;
  float player_y = 0;
  std::vector<double> waits;
  bool operator==(const Outcome&) const = default;
};

// Plays the stage for `frames` frames with a made-up clock: the frame times cycle through `steps`, and an
// attack key goes down and up at each listed frame.
Outcome play(const std::vector<double>& steps, const std::vector<int>& key_frames, int frames) {
  TestEngine e;
  desktop::WindowOptions o;
  o.offscreen = true;
  o.width = 640;
  o.height = 360;
  std::string error;
  auto window = desktop::Window::open(o, &error);
  EXPECT_TRUE(window) << error;
  if (!window) return {};
  e->app().screen_width = window->width();
  e->app().screen_height = window->height();
  load_stage(e);
  Outcome out;
  desktop::WindowDriver driver(*e, *window);
  double t = 0;
  int frame = 0;
  driver.now = [&] { return t; };
  driver.wait_until = [&](double until) { out.waits.push_back(until - t); };
  driver.before_frame = [&] {
    t += steps[static_cast<size_t>(frame) % steps.size()];
    for (int k : key_frames)
      if (k == frame) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
          SDL_Event ev{};
          ev.type = type;
          ev.key.keysym.sym = SDLK_x;
          SDL_PushEvent(&ev);
        }
      }
    ++frame;
    return true;
  };
  driver.run(frames);
  auto* j = stage::Judgement::instance.get();
  auto* p = e->find_object_of_type<stage::PlayerControl>();
  if (j) out.score = j->nowscore, out.combo = j->nowcombo;
  if (p) out.player_y = p->game_object().transform().position().y;
  return out;
}

TEST(WindowDriver, TheSameFrameTimesAndEventsGiveTheSameRun) {
  const std::vector<double> uneven{1.0 / 60, 1.0 / 45, 1.0 / 90, 1.0 / 60, 1.0 / 30};
  const std::vector<int> jumps{40, 90, 140};
  Outcome first = play(uneven, jumps, 160);
  Outcome again = play(uneven, jumps, 160);
  EXPECT_EQ(first, again);
  // The jumps made a difference, so the comparison above compares something.
  Outcome still = play(uneven, {}, 160);
  EXPECT_NE(first.player_y, still.player_y);
  // No vsync off-screen: each frame waits out the rest of 1/60 s from when it began.
  ASSERT_FALSE(first.waits.empty());
  EXPECT_NEAR(first.waits.front(), 1.0 / 60, 1e-9);
}

}  // namespace
