#include "app/demo.h"

#include <fmt/format.h>

#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"

namespace cadence::app {

namespace {

// Counts beats at a tempo, ticking each one on `tick` when it has one, and quits after the last. `beat` is a
// pulse: true only in the frame of a beat.
class Metronome : public Component {
 public:
  float bpm = 120;
  int beats = 8;
  Ref<AudioSource> tick;
  bool beat = false;
  int count = 0;

  static void reflect(Reflect<Metronome>& r) {
    r.name("Metronome")
        .order(-10)
        .field("bpm", &Metronome::bpm)
        .field("beats", &Metronome::beats)
        .field("tick", &Metronome::tick);
  }
  void start() override {
    engine().log().info(fmt::format("Metronome at {} beats per minute", bpm));
    start_routine(keep_time());
  }
 private:
  Routine keep_time() {
    for (count = 1; count <= beats; ++count) {
      co_await wait_seconds(60.0 / bpm);
      beat = true;  // routines resume after update(), so readers see the beat in late_update()
      if (AudioSource* t = tick.get()) t->play();
      engine().log().info(fmt::format("Beat {}", count), game_object());
      co_await end_of_frame();
      beat = false;
    }
    engine().log().info("Last beat: done");
    engine().app().quit();
  }
};

// Jumps on each beat of the metronome it follows and falls back in time for the next.
class Bouncer : public Component {
 public:
  Ref<Metronome> metronome;
  float height = 1;

  static void reflect(Reflect<Bouncer>& r) {
    r.name("Bouncer").field("metronome", &Bouncer::metronome).field("height", &Bouncer::height);
  }
  void late_update() override {
    Metronome* m = metronome.get();
    if (!m) return;
    if (m->beat) lift_ = height;
    else lift_ = std::max(0.f, lift_ - 4 * height * engine().time().delta() * m->bpm / 60);
    Vec3 p = transform().local_position();
    transform().set_local_position({p.x, lift_, p.z});
    if (m->beat) engine().log().info(fmt::format("up to {:.2f}", lift_), game_object());
  }

 private:
  float lift_ = 0;
};

// A row of lamps counting the metronome's beats: the first `count` are lit.
class BeatLamps : public Component {
 public:
  Ref<Metronome> metronome;
  std::vector<Ref<SpriteRenderer>> lamps;
  Color lit{1, 1, 1, 1};
  Color unlit{0.3f, 0.3f, 0.4f, 1};

  static void reflect(Reflect<BeatLamps>& r) {
    r.name("BeatLamps")
        .field("metronome", &BeatLamps::metronome)
        .field("lamps", &BeatLamps::lamps)
        .field("lit", &BeatLamps::lit)
        .field("unlit", &BeatLamps::unlit);
  }
  void late_update() override {
    Metronome* m = metronome.get();
    // Between beats `count` already names the coming one; in a beat's own frame it is that beat.
    const int done = m ? std::min(m->count - (m->beat ? 0 : 1), m->beats) : 0;
    for (size_t i = 0; i < lamps.size(); ++i)
      if (SpriteRenderer* lamp = lamps[i].get()) lamp->color = static_cast<int>(i) < done ? lit : unlit;
  }
};

}  // namespace

void register_demo_types() {
  auto m = TypeRegistry::global().module("demo");
  m.add<Metronome>();
  m.add<Bouncer>();
  m.add<BeatLamps>();
}

}  // namespace cadence::app
