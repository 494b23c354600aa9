// Drawing the stage: the engine's building of the draw list on its own, and a whole frame drawn with OpenGL on the
// off-screen driver at 1920×1080 (Mesa's software GL on machines without a GPU), timed frame by frame so the median
// and the 99th percentile show; and a story line in rich text broken into lines with the real font measurer (bold
// and plain pieces, Korean and Thai with Latin digits, measured in the faces that draw them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "desktop/window.h"
#include "engine/engine.h"
#include "engine/render/draw_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "desktop/screen_space.h"
#include "stage/bots.h"
#include "stage/runner.h"
#include "stage/state/judgement.h"
#include "player/user_data.h"
#include "player/chara_mgr.h"
#include "stage/assembly.h"

#include <SDL.h>

namespace {

using namespace cadence;
using cadence::player::CharaMgr;

EngineConfig bench_config() {
  auto dir = std::filesystem::temp_directory_path() / "cadence-desktop-bench";
  return EngineConfig{CADENCE_CONTENT_DIR, dir, 1};
}

void BM_WrapRichTextWithFonts(benchmark::State& state) {
  Engine engine(bench_config());
  desktop::WindowOptions o;
  o.offscreen = true;
  o.width = 640;
  o.height = 360;
  std::string error;
  auto window = desktop::Window::open(o, &error);
  if (!window) {
    state.SkipWithError(("no off-screen OpenGL: " + error).c_str());
    return;
  }
  GameObject& box = engine.create_object("Line");
  auto& text = box.add_component<Text>();
  const char* lines[] = {"<b>Mina</b>: I saved you a seat by the window, the <i>rain</i> is lovely tonight and 3 songs are left.",
                         "<b>미나</b>: 창가 자리를 맡아 뒀어, 오늘 밤 <i>비</i>가 참 예쁘다. 남은 노래는 3곡이야.",
                         "<b>มินา</b>: ฉันจองที่นั่งริมหน้าต่างไว้ให้แล้ว คืนนี้<i>ฝน</i>สวยมาก เหลืออีก 3 เพลง"};
  text.text = lines[state.range(0)];
  size_t count = 0;
  for (auto _ : state) {
    auto broken = text.lines(40, 900);
    count += broken.size();
    benchmark::DoNotOptimize(broken);
  }
  state.counters["lines"] = static_cast<double>(count) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WrapRichTextWithFonts)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Stage 0 ten seconds in, with the bot playing: obstacles on screen, the HUD counting.
void into_stage(Engine& engine) {
  engine.log().set_stderr_silenced(true);
  stage::RunOptions options;
  options.max_frames = 60 * 10;
  stage::run_stage(engine, options);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void BM_BuildDrawListStage(benchmark::State& state) {
  Engine engine(bench_config());
  into_stage(engine);
  DrawList list;
  for (auto _ : state) {
    build_draw_list(list);
    benchmark::DoNotOptimize(list.quads.data());
  }
  state.counters["quads"] = static_cast<double>(list.quads.size());
  state.counters["texts"] = static_cast<double>(list.texts.size());
}
BENCHMARK(BM_BuildDrawListStage)->Unit(benchmark::kMicrosecond);

void BM_DrawStageFrameGL(benchmark::State& state) {
  Engine engine(bench_config());
  desktop::WindowOptions o;
  o.offscreen = true;
  o.width = 1920;
  o.height = 1080;
  std::string error;
  auto window = desktop::Window::open(o, &error);
  if (!window) {
    state.SkipWithError(("no off-screen OpenGL: " + error).c_str());
    return;
  }
  engine.app().screen_width = window->width();
  engine.app().screen_height = window->height();
  into_stage(engine);
  DrawList list;
  std::vector<double> ms;
  for (auto _ : state) {
    // A frame of the game goes on between draws, so texts change and their textures are made as in play.
    state.PauseTiming();
    engine.step(1.0 / 60);
    build_draw_list(list);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    if (state.range(0)) window->present(list); else window->render(list);
    window->finish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
  state.SetLabel(window->gl_description());
}
BENCHMARK(BM_DrawStageFrameGL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(600);

// Frames from a key event reaching the window to the judgement it causes: the perfect bot says when to press,
// the press goes in as an SDL key event, and the frames until the verdict counters move are counted. Not a time.
void BM_InputToJudgementFrames(benchmark::State& state) {
  Engine engine(bench_config());
  engine.log().set_stderr_silenced(true);
  desktop::WindowOptions o;
  o.offscreen = true;
  o.width = 640;
  o.height = 360;
  std::string error;
  auto window = desktop::Window::open(o, &error);
  if (!window) {
    state.SkipWithError(("no off-screen window: " + error).c_str());
    return;
  }
  engine.create_object("CharaMgr").add_component<CharaMgr>().ChooseStage = 0;
  engine.scenes().load("Stage");
  engine.step(1.0 / 60);
  engine.step(1.0 / 60);
  auto bot = stage::make_bot("perfect", 1);
  std::vector<Key> keys;
  double total = 0, worst = 0;
  int judged = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < 60 * 40 && judged < 20; ++frame) {
      bot->plan(engine, keys);
      bool press = std::find(keys.begin(), keys.end(), Key::C) != keys.end();
      auto* j = stage::Judgement::instance.get();
      int before = j ? j->coolcount + j->goodcount + j->badcount : 0;
      if (press) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
          SDL_Event ev{};
          ev.type = type;
          ev.key.keysym.sym = SDLK_c;
          window->handle(engine, ev);
        }
      }
      engine.step(1.0 / 60);
      if (!press) continue;
      int waited = 1;
      for (; waited < 10; ++waited) {
        j = stage::Judgement::instance.get();
        if (j && j->coolcount + j->goodcount + j->badcount > before) break;
        engine.step(1.0 / 60);
        ++frame;
      }
      total += waited;
      worst = std::max(worst, static_cast<double>(waited));
      ++judged;
    }
  }
  state.counters["judged"] = judged;
  state.counters["mean_frames"] = judged ? total / judged : 0;
  state.counters["worst_frames"] = worst;
}
BENCHMARK(BM_InputToJudgementFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
